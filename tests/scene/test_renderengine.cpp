/*
 * Renders scenes and reads back what the engine passed to the viewport, the device and the pixels,
 * then tries the view test and the camera's moves, attachments and saved states. Each test builds
 * its own `Scene` and, where it moves the camera, fetches it through `GlobalPtr` afterwards.
 * Engine settings are checked after a `Render`, and the view test also needs one first. The first
 * test is a single sequence, so its later pixel checks rest on what earlier frames left in the
 * colour buffer.
 */
#include "scene/SceneFixture.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace {
void ExpectVec(const D3DVECTOR& a, const D3DVECTOR& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(RenderEngine, ViewportProjectionAndStates) {
    Scene s(640, 480);
    s.engine->SetFogColor(0x00336699);
    s.engine->SetFogRange(12, 80);
    EXPECT_EQ(s.Render(), D3D_OK);
    D3DVIEWPORT2 vp;
    s.engine->GetViewport()->GetViewport2(&vp);
    EXPECT_EQ(vp.dwWidth, 640u);
    EXPECT_EQ(vp.dwHeight, 480u);
    EXPECT_FLOAT_EQ(vp.dvClipX, -1);
    // The clip height follows the picture's shape: 480 / 640 = 0.75, so y spans 1.5 from 0.75 down
    // while x keeps its full width of 2.
    EXPECT_FLOAT_EQ(vp.dvClipY, 0.75f);
    EXPECT_FLOAT_EQ(vp.dvClipWidth, 2);
    EXPECT_FLOAT_EQ(vp.dvClipHeight, 1.5f);
    const D3DMATRIX& p = s.engine->GetProjection();
    EXPECT_NEAR(p._11, 1.7320508f, 1e-6f);
    // Compared by bit pattern, so a change in the last bit of rounding fails where a tolerance
    // would hide it.
    EXPECT_EQ(platform::FloatBits(p._33), 0x3F800347u);
    EXPECT_EQ(platform::FloatBits(p._43), 0xBDCCD20Bu);
    EXPECT_EQ(p._34, 1.0f);
    EXPECT_EQ(p._44, 0.0f);

    DWORD v = 0;
    s.dev()->GetRenderState(D3DRENDERSTATE_FOGCOLOR, &v);
    // Red and blue change places on the way to the device: 0x336699 is set and 0x996633 arrives.
    EXPECT_EQ(v, 0x00996633u);
    s.dev()->GetRenderState(D3DRENDERSTATE_FOGTABLESTART, &v);
    EXPECT_EQ(platform::BitsFloat(v), 12.0f);
    s.dev()->GetRenderState(D3DRENDERSTATE_CULLMODE, &v);
    EXPECT_EQ(v, D3DCULL_CCW);
    // The background is the fog colour, the Z buffer cleared.
    EXPECT_EQ(s.at(10, 10), platform::Pixel565FromRgb(0x996633));
    EXPECT_EQ(s.z[100], 0xFFFF);

    // Without fog the picture under the view is kept.
    std::fill(s.color.begin(), s.color.end(), 0x1234);
    s.engine->EnableFog(false);
    s.Render();
    EXPECT_EQ(s.at(10, 10), 0x1234);
    s.dev()->GetRenderState(D3DRENDERSTATE_FOGENABLE, &v);
    EXPECT_EQ(v, 0u);

    // A new rectangle reaches the viewport; a smaller view leaves the rest alone.
    s.engine->EnableFog(true);
    // This is 320 x 240, the same shape as before, so the clip values stay. Pixel (10, 10) lies
    // outside and still holds the 0x1234 filled in above; (200, 100) lies inside and is cleared to
    // the fog colour.
    s.engine->SetViewportRect(RECT{100, 50, 420, 290});
    s.Render();
    s.engine->GetViewport()->GetViewport2(&vp);
    EXPECT_EQ(vp.dwX, 100u);
    EXPECT_FLOAT_EQ(vp.dvClipY, 0.75f);
    EXPECT_EQ(s.at(10, 10), 0x1234);
    EXPECT_EQ(s.at(200, 100), platform::Pixel565FromRgb(0x996633));
}

TEST(RenderEngine, OutOfView) {
    Scene s;
    CCamera* cam = GlobalPtr<CCamera>::Get();
    cam->SetPosition(0, -10, 0);
    cam->LookAlong(0, 0, 1);
    s.Render(); // builds the view cone
    // Straight ahead there is a near limit as well as a far one: 3 units away is out, 20 is in and
    // 120 is out.
    EXPECT_EQ(s.engine->IsOutOfView({0, -10, 3}), 1);
    EXPECT_EQ(s.engine->IsOutOfView({0, -10, 20}), 0);
    EXPECT_EQ(s.engine->IsOutOfView({0, 50, 20}), 0); // height plays no part
    EXPECT_EQ(s.engine->IsOutOfView({0, -10, 120}), 1);
    EXPECT_EQ(s.engine->IsOutOfView({20, -10, 10}), 1); // beside, outside the cone
    EXPECT_EQ(s.engine->IsOutOfView({0, -10, -20}), 1);
}

TEST(Camera, MoveTowardAndOrbit) {
    Scene s;
    CCamera* cam = GlobalPtr<CCamera>::Get();
    cam->SetTarget(0, 0, 0);
    cam->SetPosition(0, 0, -5.5f);
    // A full step would end 4.5 from the target, inside the 4.9 limit, so the camera stays put and
    // is not moved up to the limit.
    cam->MoveToward(1);
    ExpectVec(cam->GetPosition(), {0, 0, -5.5f});
    cam->SetPosition(0, 0, -7);
    cam->MoveToward(1);
    ExpectVec(cam->GetPosition(), {0, 0, -6});
    ExpectVec(cam->GetWorldDirection(), {0, 0, 1});
    // Backwards: no far limit, but nothing closer than 4.9.
    cam->MoveToward(-0.1f);
    ExpectVec(cam->GetPosition(), {0, 0, -6.1f});
    cam->SetPosition(0, 0, -4.8f);
    cam->MoveToward(-0.1f);
    ExpectVec(cam->GetPosition(), {0, 0, -4.8f});

    cam->SetTarget(1, 2, 3);
    cam->SetPosition(11, 5, 3);
    // The offset from the target turns from (10, 3, 0) to (0, 3, -10): height and distance are
    // kept, and the camera faces the target again.
    cam->Orbit(90);
    ExpectVec(cam->GetPosition(), {1, 5, 3 - 10}, 1e-4f);
    const D3DVECTOR d = cam->GetWorldDirection();
    ExpectVec(d, Normalize(D3DVECTOR{0, -3, 10}), 1e-4f);
}

TEST(Camera, PushPopAndReset) {
    Scene s;
    CCamera* cam = GlobalPtr<CCamera>::Get();
    CFrame diver;
    diver.SetPosition(5, -3, 2);
    cam->AttachTo(&diver);
    cam->SetTarget(0, 0, 10);
    cam->SetPosition(0, 1, 0);
    const D3DVECTOR dir = cam->GetWorldDirection();
    cam->Push();
    cam->AttachTo(s.engine->GetSceneRoot(1));
    cam->SetPosition(0, 0, -8);
    cam->Pop();
    EXPECT_EQ(cam->GetFrame()->GetParent(), &diver);
    ExpectVec(cam->GetPosition(), {0, 1, 0});
    ExpectVec(cam->GetWorldDirection(), dir);
    // The position is relative to the parent: (5, -3, 2) + (0, 1, 0).
    ExpectVec(cam->GetWorldPosition(), {5, -2, 2});
    // The view frame hangs under the camera frame: the eye is where the camera is.
    ExpectVec(s.engine->GetViewFrame()->GetWorldPosition(), {5, -2, 2});
    cam->Pop(); // nothing saved: nothing happens
    EXPECT_EQ(cam->GetFrame()->GetParent(), &diver);

    cam->Push();
    cam->Push();
    EXPECT_EQ(cam->SavedCount(), 2u);
    // Unlike `Pop`, this drops both saved states unused and hangs the camera under the scene root,
    // off `diver`, which is destroyed before the scene.
    cam->Reset();
    EXPECT_EQ(cam->SavedCount(), 0u);
    EXPECT_EQ(cam->GetFrame()->GetParent(), s.engine->GetSceneRoot());
}
