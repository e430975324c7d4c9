// Where the picture goes in a window, and window points back to picture points.
#include "platform/Scaling.h"

#include <gtest/gtest.h>

using platform::PictureRect;
using platform::ScaleMode;

TEST(Scaling, PictureIsCentredWithItsShapeKept) {
    struct Case {
        int w, h;
        ScaleMode mode;
        PictureRect want;
    } cases[] = {
        {640, 480, ScaleMode::Integer, {0, 0, 640, 480}},
        {1280, 960, ScaleMode::Integer, {0, 0, 1280, 960}},
        {1920, 1080, ScaleMode::Integer, {320, 60, 1280, 960}}, // holds 2x, not 3x
        {1000, 700, ScaleMode::Integer, {180, 110, 640, 480}},
        {1000, 700, ScaleMode::Nearest, {33, 0, 933, 700}},
        {1000, 700, ScaleMode::Smooth, {33, 0, 933, 700}},
        {800, 1000, ScaleMode::Nearest, {0, 200, 800, 600}},
        {320, 200, ScaleMode::Integer, {27, 0, 266, 200}}, // smaller than 1x: fits instead
        {0, 480, ScaleMode::Integer, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PictureRect r = platform::PlacePicture(c.w, c.h, 640, 480, c.mode);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " mode " + std::to_string(int(c.mode)));
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.width, c.want.width);
        EXPECT_EQ(r.height, c.want.height);
    }
}

TEST(Scaling, WindowPointsMapIntoDoubledPictureUnitsAndClamp) {
    PictureRect r = platform::PlacePicture(1920, 1080, 640, 480, ScaleMode::Integer); // 320,60 at 2x
    struct Case {
        double wx, wy;
        int px, py;
    } cases[] = {
        {320, 60, 0, 0},        // the picture's top left corner
        {321, 61, 1, 1},        // one window pixel is half a picture pixel at 2x
        {959.5, 539.5, 639, 479}, // the middle
        {0, 0, 0, 0},           // in the bars: clamped to the edge
        {1919, 1079, 1279, 959},
    };
    for (const Case& c : cases) {
        int px = -1, py = -1;
        platform::WindowToPicture(r, 640, 480, c.wx, c.wy, 2, px, py);
        EXPECT_EQ(px, c.px) << c.wx;
        EXPECT_EQ(py, c.py) << c.wy;
    }
}
