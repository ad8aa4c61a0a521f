/*
 * Checks two duties of a texture: refusing pixel data that does not match its size, and giving up
 * its backend handle through the hook that came with it. A handle belongs to one backend, told by
 * address, and the hook runs when the handle is replaced, when the texture dies or when that
 * backend releases its handles.
 */
#include "engine/Texture.h"

#include "engine/AutoreleasePool.h"
#include "engine/RefPtr.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Texture, RefusesPixelsThatDoNotFitItsSize) {
    test::LogCapture log;
    // At four bytes a pixel, 2 * 2 * 4 = 16 are needed, so 15 is one short. A zero width is
    // refused even though an empty vector would match it.
    EXPECT_EQ(eng::Texture::create(2, 2, std::vector<uint8_t>(15), "short"), nullptr);
    EXPECT_EQ(eng::Texture::create(0, 2, {}, "empty"), nullptr);
    EXPECT_TRUE(log.contains("short"));
    EXPECT_TRUE(log.contains("empty"));
    EXPECT_NE(eng::Texture::create(2, 2, std::vector<uint8_t>(16), "fine"), nullptr);
}

TEST(Texture, TheBackendSlotIsFreedWhenTheTextureDiesOrTheBackendLeaves) {
    int backendA = 0, backendB = 0;  // two backends, told apart by address
    std::vector<void*> freed;
    auto hook = [&freed](void* handle) { freed.push_back(handle); };
    int gpuCopy1 = 0, gpuCopy2 = 0, gpuCopy3 = 0;

    eng::RefPtr<eng::Texture> dies = eng::Texture::create(1, 1, std::vector<uint8_t>(4), "dies");
    eng::RefPtr<eng::Texture> stays = eng::Texture::create(1, 1, std::vector<uint8_t>(4), "stays");
    // Draining drops the pool's references and leaves the RefPtrs as sole owners; otherwise
    // setting dies to nullptr below would not destroy the texture.
    eng::AutoreleasePool::instance().drain();

    dies->setBackendHandle(&backendA, &gpuCopy1, hook);
    EXPECT_EQ(dies->getBackendHandle(&backendA), &gpuCopy1);
    EXPECT_EQ(dies->getBackendHandle(&backendB), nullptr) << "another backend's handle is not ours";

    dies->setBackendHandle(&backendA, &gpuCopy2, hook);  // replaced: the old copy goes
    EXPECT_EQ(freed, std::vector<void*>{&gpuCopy1});

    stays->setBackendHandle(&backendA, &gpuCopy3, hook);
    dies = nullptr;
    EXPECT_EQ(freed, (std::vector<void*>{&gpuCopy1, &gpuCopy2}));

    // Releasing for a backend that holds no handle here must leave the other backend's handle
    // alone.
    eng::Texture::releaseBackendHandlesOf(&backendB);
    EXPECT_EQ(stays->getBackendHandle(&backendA), &gpuCopy3);
    eng::Texture::releaseBackendHandlesOf(&backendA);
    EXPECT_EQ(stays->getBackendHandle(&backendA), nullptr);
    EXPECT_EQ(freed, (std::vector<void*>{&gpuCopy1, &gpuCopy2, &gpuCopy3}));
}

}  // namespace
