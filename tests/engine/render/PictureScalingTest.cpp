// A picture drawn larger than it is blends between its pixels instead of showing them as blocks.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/RenderBackend.h"

using namespace engine;

TEST(PictureScaling, AScaledPictureIsFilteredLinearly) {
    auto opened = CreateOffscreenBackend(40, 10);
    ASSERT_TRUE(opened) << opened.Error().message;
    RenderBackend& backend = **opened;
    // Two pixels, black then white, stretched to 40 pixels: only filtering makes the middle grey.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(picture, nullptr);
    auto* px = static_cast<Uint32*>(picture->pixels);
    px[0] = 0xFF000000u;
    px[1] = 0xFFFFFFFFu;
    auto texture = backend.CreateTexture(picture);
    SDL_FreeSurface(picture);
    ASSERT_NE(texture, nullptr);
    backend.Clear(Color::Black());
    backend.DrawTexture(*texture, {0, 0, 2, 1}, {0, 0, 40, 10}, Color::White(), false, false);
    EXPECT_LT(backend.ReadPixel(1, 5).r, 0.1f);
    EXPECT_GT(backend.ReadPixel(38, 5).r, 0.9f);
    float middle = backend.ReadPixel(20, 5).r;
    EXPECT_GT(middle, 0.25f);
    EXPECT_LT(middle, 0.75f);
}
