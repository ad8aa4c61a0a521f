#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

// What the exported native functions of the game look like to the Java host: C names that the
// VM resolves in the loaded library, visible from outside it. The handles the VM passes them
// (JNIEnv*, jclass, jstring) reach the game as the opaque pointers below.
#define ENG_JNI_EXPORT extern "C" __attribute__((visibility("default")))

namespace eng {

using JniEnvHandle = void*;     // the calling thread's JNIEnv*
using JniObjectHandle = void*;  // a jobject, jclass or jstring of that thread

// An argument of a host call: an int goes over as a Java int, a text as a new Java string.
using JniArg = std::variant<int, std::string>;

// One static Java method found for one call on the current thread. It owns the local reference
// to the class and lets it go when it is destroyed, so that a thread that never returns to Java
// (the game's main thread) does not pile references up.
class JniMethodInfo {
public:
    JniMethodInfo() = default;
    JniMethodInfo(JniEnvHandle env, JniObjectHandle classId, void* methodId)
        : env(env), classId(classId), methodId(methodId) {}
    JniMethodInfo(JniMethodInfo&& other) noexcept;
    JniMethodInfo& operator=(JniMethodInfo&& other) noexcept;
    JniMethodInfo(const JniMethodInfo&) = delete;
    JniMethodInfo& operator=(const JniMethodInfo&) = delete;
    ~JniMethodInfo();

    JniEnvHandle env = nullptr;        // JNIEnv* of the thread that looked it up
    JniObjectHandle classId = nullptr; // jclass, a local reference
    void* methodId = nullptr;          // jmethodID
    std::string name;                  // "package/Class.method", for recordings and replays

    void reset();  // lets the class reference go now
};

// The engine's reach into the Java host: the one VM of the process (the one that loaded the
// library, or one the program started), threads attached to it on demand, static methods found
// by class, name and signature, and calls with plain arguments. Without a VM, or when a class
// or method is missing, a lookup fails and the host call is simply not made; an exception the
// host throws is logged and cleared so that the next call still works. Every lookup and call is
// told to the outside world's listener, and a replay standing in for the host answers them
// from its recording instead of a VM.
class JniHelper {
public:
    // the VM
    static void setJavaVM(void* vm);  // a JavaVM*; null: no host from now on
    static void* getJavaVM();
    static JniEnvHandle getEnv();     // the current thread's, attaching it when needed; null without a VM
    // Starts a VM inside this process with the host's classes on its class path and this
    // library's folder as its library path, plus any further VM options ("-Dname=value").
    // Once per process; false (logged) when it cannot be started or one is already running.
    static bool startEmbeddedJavaHost(const std::string& classPath, const std::vector<std::string>& options = {});

    // lookup: a class as "com/vornic/zelbrin2/DeviceCommunicator", a JNI signature
    static bool getStaticMethodInfo(JniMethodInfo& info, const std::string& className, const std::string& methodName,
                                    const std::string& signature);

    // calls: the arguments must match the signature the method was found with; nothing comes
    // back when the host threw or (for texts) returned null
    static bool callStaticVoidMethod(const JniMethodInfo& info, const std::vector<JniArg>& args = {});
    static std::optional<int> callStaticIntMethod(const JniMethodInfo& info, const std::vector<JniArg>& args = {});
    static std::optional<std::string> callStaticStringMethod(const JniMethodInfo& info,
                                                             const std::vector<JniArg>& args = {});

    // what the host hands to exported functions
    static std::string jstringToString(JniEnvHandle env, JniObjectHandle text);  // "" for null

    // The folder of the library that holds the engine: where a host finds it to load it.
    static std::string libraryDirectory();
};

}  // namespace eng
