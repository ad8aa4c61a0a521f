#include "engine/JniHelper.h"

#include "engine/Log.h"
#include "engine/OutsideWorld.h"

#include <jni.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdint>

namespace eng {

namespace {

std::atomic<JavaVM*> currentVm{nullptr};
std::atomic<bool> toldNoVm{false};  // "no host" is said once, not for every call

// A thread the engine attached leaves the VM again when it ends, so that the VM does not wait
// for it at shutdown and its references are freed.
struct Attachment {
    // Stays null on a thread that was already attached when the engine came to it, so the
    // destructor leaves such a thread alone.
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
// One per thread: the destructor runs on the ending thread itself, which matters because
// DetachCurrentThread acts on its caller.
thread_local Attachment attachment;

JNIEnv* asEnv(JniEnvHandle env) { return static_cast<JNIEnv*>(env); }

// Java strings are UTF-16; the game's texts are UTF-8. Converting by hand keeps characters
// outside the basic plane and embedded zero bytes intact, which the VM's "modified UTF-8"
// functions would not; broken sequences become U+FFFD.
std::u16string toUtf16(const std::string& text) {
    std::u16string out;
    // The byte count is enough room: a four-byte sequence gives two units, and any other sequence
    // or broken byte gives one.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char lead = bytes[i];
        uint32_t code = 0xFFFD;
        std::size_t length = 1;
        // Leads 0x80 to 0xC1 and above 0xF4 match neither branch and stay U+FFFD: they are
        // continuation bytes, starts of overlong forms, or values past 0x10FFFF.
        if (lead < 0x80) {
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xF4) {
            length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            // Keeps the payload bits of the lead: five, four or three for lengths 2, 3 and 4. For
            // E2 82 AC the lead leaves 2, the next byte makes it 0x82 and the last 0x20AC, the
            // euro sign.
            uint32_t value = lead & (0x3F >> (length - 1));
            // A sequence cut off by the end of the text is invalid from the start, so the loop
            // below never reads past the last byte.
            bool valid = i + length <= n;
            for (std::size_t k = 1; valid && k < length; ++k) {
                if ((bytes[i + k] & 0xC0) != 0x80) valid = false;
                else value = (value << 6) | (bytes[i + k] & 0x3F);
            }
            // The smallest code that needs each length, indexed by that length. E0 80 80 decodes
            // to 0, below 0x800, and is refused as overlong; surrogate values are refused too, as
            // they are no characters by themselves.
            static constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
            if (valid && value >= kShortest[length] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
                code = value;
            } else {
                // E2 82 41 thus becomes U+FFFD, U+FFFD and "A": the good byte after a broken
                // sequence is not swallowed.
                length = 1;  // resynchronise on the next byte
            }
        }
        i += length;
        if (code >= 0x10000) {
            // Codes beyond 16 bits are split into a surrogate pair. 0x1F600 less 0x10000 is
            // 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

std::string toUtf8(const jchar* units, jsize count) {
    std::string out;
    // Only a starting size: a single unit can take up to three bytes, and the string grows when it
    // must.
    out.reserve(static_cast<std::size_t>(count));
    for (jsize i = 0; i < count; ++i) {
        uint32_t code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // The reverse of the split in toUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200
            // = 0x1F600. The low half is then skipped, or it would be read again as a lone one.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;  // a lone half of a pair
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

// A host method that threw has done whatever it did; the game goes on without its result.
bool clearedException(JNIEnv* env, const char* what) {
    // Has to come right after a host call, since most JNI functions must not be called while an
    // exception is pending.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();  // the host's own account on standard error; also clears it
    env->ExceptionClear();
    ENG_LOG("JniHelper: the host threw in %s", what);
    return true;
}

// The arguments as Java values; the strings made here are local references let go afterwards.
class Arguments {
public:
    Arguments(JNIEnv* env, const std::vector<JniArg>& args) : env_(env) {
        values_.reserve(args.size());
        for (const JniArg& arg : args) {
            // The order of values_ follows the order of the arguments, because the VM reads the
            // array by position against the method's signature.
            jvalue value{};
            if (const int* number = std::get_if<int>(&arg)) {
                value.i = *number;
            } else {
                std::u16string text = toUtf16(std::get<std::string>(arg));
                // The length is passed explicitly, so a zero character inside the text does not
                // end the Java string.
                jstring string = env->NewString(reinterpret_cast<const jchar*>(text.data()),
                                                static_cast<jsize>(text.size()));
                if (!string) {
                    // The pending out-of-memory exception is cleared here so that the remaining
                    // arguments can still be built; the caller looks at failed() before it makes
                    // the call.
                    env->ExceptionClear();
                    failed_ = true;
                }
                strings_.push_back(string);
                value.l = string;
            }
            values_.push_back(value);
        }
    }
    ~Arguments() {
        for (jstring string : strings_)
            if (string) env_->DeleteLocalRef(string);
    }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    const jvalue* values() const { return values_.data(); }
    bool failed() const { return failed_; }

private:
    // The references are deleted through this env, so the object has to live and die on the thread
    // that made it.
    JNIEnv* env_;
    std::vector<jvalue> values_;
    // The same references as in values_, kept apart because a jvalue does not tell whether it
    // holds an int or an object.
    std::vector<jstring> strings_;
    bool failed_ = false;  // the VM had no memory for a string: the call is not made
};

bool usable(const JniMethodInfo& info) { return info.env && info.classId && info.methodId; }

// A method a replay found in its recording: no VM stands behind it, and its call gives what
// the recording says the host gave.
int replayedMethod = 0;
// The variable's address serves as a marker that no real jmethodID shares; the int's value is
// never read.
void* const kReplayed = &replayedMethod;
OutsideWorld::HostAnswer served;  // the answer of the method looked up last in a replay

// The missing env also keeps a replayed method out of usable() and makes reset() release nothing.
bool replayed(const JniMethodInfo& info) { return info.methodId == kReplayed && !info.env; }

// The answer goes out under the name stored at lookup, which is how a recording can match it to a
// later hostCall of that name.
void tell(const JniMethodInfo& info, OutsideWorld::HostAnswer answer) {
    if (OutsideWorld::Listener* listener = OutsideWorld::listener()) listener->hostAnswered(info.name, answer);
}

}  // namespace

// ---------------------------------------------------------------- method info

JniMethodInfo::JniMethodInfo(JniMethodInfo&& other) noexcept
    : env(other.env), classId(other.classId), methodId(other.methodId), name(std::move(other.name)) {
    // The source is emptied so that only one of the two objects deletes the class reference.
    other.env = other.classId = other.methodId = nullptr;
    other.name.clear();
}

JniMethodInfo& JniMethodInfo::operator=(JniMethodInfo&& other) noexcept {
    // Without this check a self-move would release the reference and then copy the emptied fields.
    if (this != &other) {
        reset();
        env = other.env;
        classId = other.classId;
        methodId = other.methodId;
        name = std::move(other.name);
        other.env = other.classId = other.methodId = nullptr;
        other.name.clear();
    }
    return *this;
}

JniMethodInfo::~JniMethodInfo() { reset(); }

void JniMethodInfo::reset() {
    // A local reference is valid only on its own thread, so a filled info has to be reset or
    // destroyed on the thread that looked it up. The method id is no reference and needs no
    // release.
    if (env && classId) asEnv(env)->DeleteLocalRef(static_cast<jclass>(classId));
    env = classId = methodId = nullptr;
    name.clear();
}

// ---------------------------------------------------------------- the VM

void JniHelper::setJavaVM(void* vm) {
    currentVm.store(static_cast<JavaVM*>(vm));
    // A change of VM lets the "no Java host" line be logged once more.
    toldNoVm.store(false);
}

void* JniHelper::getJavaVM() { return currentVm.load(); }

// Asks the VM on every call instead of keeping the result, because a JNIEnv is good for one thread
// only.
JniEnvHandle JniHelper::getEnv() {
    JavaVM* vm = currentVm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) {
        ENG_LOG("JniHelper: the Java VM refused this thread (%d)", static_cast<int>(state));
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        ENG_LOG("JniHelper: could not attach this thread to the Java VM");
        return nullptr;
    }
    // Recorded only after the engine's own attach succeeded; this is what makes the thread detach
    // when it ends.
    attachment.vm = vm;
    return env;
}

bool JniHelper::startEmbeddedJavaHost(const std::string& classPath, const std::vector<std::string>& options) {
    if (currentVm.load()) {
        ENG_LOG("JniHelper: a Java host is already running");
        return false;
    }
    JavaVM* existing = nullptr;
    jsize count = 0;
    // Also finds a VM that setJavaVM was never told of, or that was dropped with a null.
    if (JNI_GetCreatedJavaVMs(&existing, 1, &count) == JNI_OK && count > 0) {
        ENG_LOG("JniHelper: this process already has a Java VM");
        return false;
    }
    std::vector<std::string> texts = {"-Djava.class.path=" + classPath, "-Djava.library.path=" + libraryDirectory(),
                                      // the game, not the VM, decides what Ctrl-C and the end of a session mean
                                      "-Xrs"};
    texts.insert(texts.end(), options.begin(), options.end());
    std::vector<JavaVMOption> vmOptions(texts.size());
    // The options point into the strings of texts, so that vector must not change or go away
    // before JNI_CreateJavaVM returns.
    for (std::size_t i = 0; i < texts.size(); ++i) vmOptions[i].optionString = texts[i].data();

    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An option the VM does not know makes the start fail instead of being passed over.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint result = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (result != JNI_OK) {
        ENG_LOG("JniHelper: the Java host did not start (%d)", static_cast<int>(result));
        return false;
    }
    setJavaVM(vm);
    return true;
}

// ---------------------------------------------------------------- lookup

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const std::string& className, const std::string& methodName,
                                    const std::string& signature) {
    // Releases whatever an earlier lookup left, so after a failure the info is empty and calls
    // with it do nothing.
    info.reset();
    const std::string name = className + "." + methodName;
    if (OutsideWorld::StandIn* standIn = OutsideWorld::standIn()) {
        served = standIn->hostCall(name);
        if (served.kind == OutsideWorld::HostAnswer::Kind::Missing) return false;
        info.methodId = kReplayed;
        info.name = name;
        return true;
    }
    auto* env = asEnv(getEnv());
    // Failed lookups are reported with a default answer. A method that is found is not reported
    // here; its call reports what came of it.
    auto missing = [&] {
        if (OutsideWorld::Listener* listener = OutsideWorld::listener())
            listener->hostAnswered(name, OutsideWorld::HostAnswer{});
        return false;
    };
    if (!env) {
        // exchange returns the previous value, so even when several threads arrive together just
        // one of them logs.
        if (!toldNoVm.exchange(true)) ENG_LOG("JniHelper: no Java host; host calls do nothing");
        return missing();
    }
    jclass classId = env->FindClass(className.c_str());
    if (!classId) {
        // A failed FindClass leaves an exception pending, which would spoil the next JNI call on
        // this thread.
        env->ExceptionClear();
        ENG_LOG("JniHelper: host class %s not found", className.c_str());
        return missing();
    }
    jmethodID methodId = env->GetStaticMethodID(classId, methodName.c_str(), signature.c_str());
    if (!methodId) {
        env->ExceptionClear();
        // No JniMethodInfo owns the class yet, so it is released by hand.
        env->DeleteLocalRef(classId);
        ENG_LOG("JniHelper: host method %s.%s%s not found", className.c_str(), methodName.c_str(), signature.c_str());
        return missing();
    }
    // Ownership of the class reference passes to info here. The name is set afterwards because the
    // constructor leaves it empty.
    info = JniMethodInfo(env, classId, methodId);
    info.name = name;
    return true;
}

// ---------------------------------------------------------------- calls

bool JniHelper::callStaticVoidMethod(const JniMethodInfo& info, const std::vector<JniArg>& args) {
    using Kind = OutsideWorld::HostAnswer::Kind;
    // In a replay the arguments are not looked at; a recorded answer of another kind counts as a
    // failed call.
    if (replayed(info)) return served.kind == Kind::Void;
    if (!usable(info)) return false;
    JNIEnv* env = asEnv(info.env);
    Arguments values(env, args);
    if (values.failed()) return false;
    env->CallStaticVoidMethodA(static_cast<jclass>(info.classId), static_cast<jmethodID>(info.methodId),
                               values.values());
    bool ran = !clearedException(env, "a call");
    tell(info, OutsideWorld::HostAnswer{ran ? Kind::Void : Kind::Nothing, 0, {}});
    return ran;
}

std::optional<int> JniHelper::callStaticIntMethod(const JniMethodInfo& info, const std::vector<JniArg>& args) {
    using Kind = OutsideWorld::HostAnswer::Kind;
    if (replayed(info)) return served.kind == Kind::Int ? std::optional<int>(served.number) : std::nullopt;
    if (!usable(info)) return std::nullopt;
    JNIEnv* env = asEnv(info.env);
    Arguments values(env, args);
    if (values.failed()) return std::nullopt;
    jint result = env->CallStaticIntMethodA(static_cast<jclass>(info.classId),
                                            static_cast<jmethodID>(info.methodId), values.values());
    // After a throw the returned number means nothing, so the exception is checked before the
    // result is used.
    if (clearedException(env, "a call")) {
        tell(info, OutsideWorld::HostAnswer{Kind::Nothing, 0, {}});
        return std::nullopt;
    }
    tell(info, OutsideWorld::HostAnswer{Kind::Int, static_cast<int>(result), {}});
    return static_cast<int>(result);
}

std::optional<std::string> JniHelper::callStaticStringMethod(const JniMethodInfo& info,
                                                             const std::vector<JniArg>& args) {
    using Kind = OutsideWorld::HostAnswer::Kind;
    if (replayed(info))
        return served.kind == Kind::Text ? std::optional<std::string>(served.text) : std::nullopt;
    if (!usable(info)) return std::nullopt;
    JNIEnv* env = asEnv(info.env);
    Arguments values(env, args);
    if (values.failed()) return std::nullopt;
    jobject result = env->CallStaticObjectMethodA(static_cast<jclass>(info.classId),
                                                  static_cast<jmethodID>(info.methodId), values.values());
    // The exception check stands first so that it runs even when the result is null, as it is
    // after a throw.
    if (clearedException(env, "a call") || !result) {
        tell(info, OutsideWorld::HostAnswer{Kind::Nothing, 0, {}});
        return std::nullopt;
    }
    std::string text = jstringToString(env, result);
    // Released at once, since a thread that does not return to Java would otherwise keep it.
    env->DeleteLocalRef(result);
    tell(info, OutsideWorld::HostAnswer{Kind::Text, 0, text});
    return text;
}

std::string JniHelper::jstringToString(JniEnvHandle envHandle, JniObjectHandle text) {
    if (!envHandle || !text) return {};
    JNIEnv* env = asEnv(envHandle);
    auto string = static_cast<jstring>(text);
    // Counts UTF-16 units, not characters; the units need not end in a zero, so toUtf8 depends on
    // this length.
    jsize length = env->GetStringLength(string);
    const jchar* units = env->GetStringChars(string, nullptr);
    if (!units) {
        env->ExceptionClear();
        return {};
    }
    std::string out = toUtf8(units, length);
    env->ReleaseStringChars(string, units);
    return out;
}

std::string JniHelper::libraryDirectory() {
    Dl_info where{};
    // Asks the dynamic linker which loaded file contains this very function. A path such as
    // "/opt/game/libgame.so" gives "/opt/game", and a bare file name gives ".".
    if (!dladdr(reinterpret_cast<void*>(&JniHelper::libraryDirectory), &where) || !where.dli_fname) return ".";
    std::string path = where.dli_fname;
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace eng

// The VM that loads the library (a host's System.loadLibrary) is the one the game talks to.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::JniHelper::setJavaVM(vm);
    // Tells the VM which JNI version the library needs, the same one getEnv asks for.
    return JNI_VERSION_1_6;
}
