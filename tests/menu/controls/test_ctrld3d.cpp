// The 3-D view: a model turning in the view with fog off and the camera saved, "Loading..."
// until a model shows, the animation and the orbit by elapsed time.
#include "device/TextureCache.h"
#include "menu/MenuFixture.h"
#include "menu/controls/CtrlD3d.h"
#include "platform/Clock.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"
#include "scene/UnderwaterScene.h"

#include <cmath>

using namespace menutest;

namespace {

class CtrlD3dTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        texturecache::Reset();
        texturecache::SetLoader([](const std::string& name) { return underwater::MakeTexture(name); });
        std::filesystem::create_directories(m_root.path() / "fish");
        underwater::Write(File("fish/Tuna.model"), underwater::FishModel());
        underwater::Write(File("fish/texture diver.model"), underwater::FishModel());
        AddTemplate(7002, {Item("Static", 1028, "3-D:", WS_VISIBLE, 100, 40, 200, 150)});
    }
    void TearDown() override {
        m_dialogs.clear();
        texturecache::SetLoader(nullptr);
        texturecache::Reset();
        MenuTest::TearDown();
    }
    CCtrlD3d* View() { return dynamic_cast<CCtrlD3d*>(m_dialogs.back()->GetControl(1028)); }
    // The camera's angle around the vertical axis through its target, in degrees.
    static double CameraAngle() {
        CCamera* c = GlobalPtr<CCamera>::Get();
        const D3DVECTOR p = c->GetPosition(), t = c->GetTarget();
        return std::atan2(p.z - t.z, p.x - t.x) * 180.0 / M_PI;
    }
};

TEST_F(CtrlD3dTest, SavesFogAndCameraAndGivesThemBack) {
    m_engine->EnableFog(true);
    CCamera* camera = GlobalPtr<CCamera>::Get();
    camera->SetPosition(3, 4, 5);
    Open(7002);
    ASSERT_NE(View(), nullptr);
    EXPECT_FALSE(m_engine->IsFogEnabled());
    EXPECT_FLOAT_EQ(camera->GetPosition().z, -8.0f);
    View()->SetModel(".\\fish\\Tuna");
    EXPECT_EQ(CCtrlD3d::GetModelName(), ".\\fish\\Tuna");
    m_dialogs.clear();
    EXPECT_TRUE(m_engine->IsFogEnabled());
    EXPECT_FLOAT_EQ(camera->GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(camera->GetPosition().z, 5.0f);
    EXPECT_EQ(CCtrlD3d::GetModelName(), "");
}

TEST_F(CtrlD3dTest, ShowsLoadingUntilAModelLoadsAndNeverTakesTheMouse) {
    Open(7002);
    View()->SetModel(".\\fish\\NoSuchFish");
    EXPECT_EQ(View()->GetModelFrame(), nullptr);
    Frame();
    RECT rc;
    View()->GetWindowRect(&rc);
    // Black text in the middle of the view.
    int dark = 0;
    for (int x = rc.left; x < rc.right; ++x) dark += Back()->Pixels()[((rc.top + rc.bottom) / 2) * 640 + x] == 0;
    EXPECT_GT(dark, 3);
    for (const auto& m : m_menu->GetWindowList())
        if (m.pCtrl == View()) EXPECT_TRUE(m.rcClient.right <= m.rcClient.left && m.rcClient.bottom <= m.rcClient.top);
}

TEST_F(CtrlD3dTest, AFishAnimatesOnceASecondAndTheCameraCirclesAt60DegreesASecond) {
    Open(7002);
    View()->SetModel(".\\fish\\Tuna");
    ASSERT_NE(View()->GetModelFrame(), nullptr);
    CModel* model = View()->GetModelFrame()->GetModel();
    ASSERT_EQ(model->GetFrameCount(), 4);
    const double a0 = CameraAngle();
    platform::Sleep(100);
    Frame();
    EXPECT_NEAR(model->GetAnimationTime(), 0.4, 1e-4); // 100 ms of 4 frames a second
    EXPECT_NEAR(a0 - CameraAngle(), 6.0, 1e-3);
    const double a1 = CameraAngle();
    Frame(); // the same millisecond still moves by one
    EXPECT_NEAR(a1 - CameraAngle(), 0.06, 1e-3);
}

TEST_F(CtrlD3dTest, ADiverModelIsNotAnimated) {
    Open(7002);
    View()->SetModel(".\\fish\\texture diver");
    ASSERT_NE(View()->GetModelFrame(), nullptr);
    CModel* model = View()->GetModelFrame()->GetModel();
    platform::Sleep(250);
    Frame();
    EXPECT_EQ(model->GetAnimationTime(), 0.0f);
}

TEST_F(CtrlD3dTest, ANewViewShowsTheModelLastSet) {
    Open(7002);
    View()->SetModel(".\\fish\\Tuna");
    // A second view made while the first lives picks the name up when attached.
    Open(7002);
    ASSERT_NE(View()->GetModelFrame(), nullptr);
}

} // namespace
