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

TEST(Frame, DirectionConventions) {
    CFrame root, f;
    f.SetParent(&root);
    ExpectVec(f.GetWorldDirection(), {0, 0, 1});

    D3DVECTOR n = f.SetDirection(2, 0, 0);
    ExpectVec(n, {1, 0, 0});
    EXPECT_NEAR(f.GetYaw(), 3 * 3.14159265f / 2, 1e-5f);
    EXPECT_FLOAT_EQ(f.GetPitch(), 0);
    ExpectVec(f.GetWorldDirection(), {1, 0, 0});

    // Positive pitch looks up; positive yaw turns the forward axis toward -x.
    CFrame g;
    g.SetPitch(0.5f);
    EXPECT_GT(g.GetDirection().y, 0.4f);
    g.SetPitch(0);
    g.SetYaw(0.5f);
    EXPECT_LT(g.GetDirection().x, -0.4f);

    g.SetYaw(-7);
    EXPECT_FLOAT_EQ(g.GetYaw(), std::fmod(-7.0f, 6.2831852f));
    EXPECT_NEAR(g.GetYaw(), -7 + 6.2831852f, 1e-5f);

    const D3DVECTOR before = f.GetDirection();
    ExpectVec(f.SetDirection(0, 0, 0), before);
    ExpectVec(f.GetDirection(), before);
}

TEST(Frame, WorldMatrixFollowsAncestors) {
    CFrame a, b;
    b.SetParent(&a);
    b.SetPosition(0, 0, 2);
    a.SetPosition(1, 0, 0);
    a.SetYaw(3.14159265f / 2); // forward becomes -x
    ExpectVec(b.GetWorldPosition(), {-2 + 1, 0, 0}, 1e-4f);
    ExpectVec(b.GetWorldDirection(), {-1, 0, 0}, 1e-4f);
    // A change of the parent marks the child dirty.
    a.SetPosition(5, 0, 0);
    ExpectVec(b.GetWorldPosition(), {3, 0, 0}, 1e-4f);

    b.SetVelocity(0, 1, 0);
    ExpectVec(b.ApplyVelocity(0.5f), {0, 0.5f, 2});
    ExpectVec(b.GetWorldPosition(), {3, 0.5f, 0}, 1e-4f);
}

TEST(Frame, Reparenting) {
    CFrame root, a, child, other;
    a.SetParent(&root);
    child.SetParent(&a);
    // Under its own child: nothing changes.
    a.SetParent(&child);
    EXPECT_EQ(a.GetParent(), &root);
    ASSERT_EQ(root.GetChildren().size(), 1u);
    EXPECT_EQ(root.GetChildren()[0], &a);
    EXPECT_TRUE(child.GetChildren().empty());

    // Keeping the world placement: position and forward axis survive, roll does not.
    a.SetPosition(3, -2, 7);
    a.SetYaw(0.7f);
    a.SetPitch(0.3f);
    child.SetPosition(1, 2, 3);
    child.SetYaw(-1.1f);
    child.SetPitch(0.4f);
    other.SetPosition(-4, 1, 2);
    other.SetYaw(2.0f);
    const D3DVECTOR pos = child.GetWorldPosition(), dir = child.GetWorldDirection();
    child.SetParent(&other, true);
    EXPECT_EQ(child.GetParent(), &other);
    EXPECT_TRUE(a.GetChildren().empty());
    ExpectVec(child.GetWorldPosition(), pos, 1e-3f);
    ExpectVec(child.GetWorldDirection(), dir, 1e-3f);

    // Destroying a parent leaves its children without one.
    {
        CFrame temp;
        other.SetParent(&temp);
    }
    EXPECT_EQ(other.GetParent(), nullptr);
}

TEST(Frame, GetModelWithoutModelRaises) {
    CFrame f;
    EXPECT_THROW(f.GetModel(), CFrame::noModel);
    f.SetModelScale(2); // no model: nothing happens
}

TEST(Frame, NewFramesJoinTheCurrentSceneRoot) {
    Scene s;
    CFrame f;
    EXPECT_EQ(f.GetParent(), s.engine->GetSceneRoot());
    s.engine->SelectScene(1);
    CFrame g;
    EXPECT_EQ(g.GetParent(), s.engine->GetSceneRoot(1));
}

// Drawing order: a translucent model in front of an opaque one comes out blended over it
// wherever it hangs in the tree; a hidden frame's children still draw.
TEST(Frame, TranslucentModelsAreDrawnLastAndHiddenFramesKeepTheirChildren) {
    Scene s;
    s.engine->EnableFog(false);
    // The opaque red box behind, on a child of a hidden frame.
    CFrame hidden, boxFrame;
    CModel* box = ModelFrom(BoxData(3, 3, 0.5f, {"rgbFF0000"}, false));
    hidden.SetModel(box);
    hidden.SetVisible(false);
    hidden.SetPosition(0, 0, -100); // would cover everything if drawn
    boxFrame.SetParent(&hidden);
    boxFrame.SetPosition(0, 0, 108);
    boxFrame.SetModel(box);
    box->Release();

    // The translucent quad in front, attached last and therefore visited first.
    auto* glass = new CModelDynamic;
    std::vector<CModel::textureCoords> tc{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<D3DVECTOR> v{{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    CModel::modelFace f1, f2;
    f1.vertex[0] = f1.texCoord[0] = 0, f1.vertex[1] = f1.texCoord[1] = 1, f1.vertex[2] = f1.texCoord[2] = 2;
    f2.vertex[0] = f2.texCoord[0] = 0, f2.vertex[1] = f2.texCoord[1] = 2, f2.vertex[2] = f2.texCoord[2] = 3;
    ASSERT_NE(glass->SetMesh({"rgbFFFFFF"}, tc, v, {f1, f2}), 0);
    CFrame glassFrame;
    glassFrame.SetModel(glass);
    glass->Release();
    glassFrame.SetPosition(0, 0, 4);

    std::fill(s.color.begin(), s.color.end(), 0);
    s.Render();
    const uint16_t c = s.at(80, 60);
    // Red under white at alpha 0x99: red stays full, green and blue rise to about 60 percent.
    EXPECT_GE(c >> 11, 30);
    EXPECT_NEAR((c >> 5) & 63, 38, 2);
    EXPECT_NEAR(c & 31, 19, 1);
    // Outside the glass, the box alone.
    EXPECT_EQ(s.at(80, 20), platform::Pixel565FromRgb(0xFF0000));
}

TEST(Frame, PickingFindsTheNearerFish) {
    Scene s;
    CModel* fish = ModelFrom(BoxData(1, 0.5f, 0.3f, {"rgb00FF00"}, false));
    CFrame nearFish, farFish, hiddenFish;
    for (CFrame* f : {&nearFish, &farFish, &hiddenFish}) {
        f->SetModel(fish);
        f->SetPickable(true);
    }
    fish->Release();
    nearFish.SetPosition(0, 0, 10);
    farFish.SetPosition(0, 0, 20);
    hiddenFish.SetPosition(0, 0, 5);
    hiddenFish.SetVisible(false);

    CFrame::pickQuery q;
    q.origin = {0, 0, 0};
    q.direction = {0, 0, 1};
    q.maxDistance = 50;
    ASSERT_TRUE(CFrame::PickFrames(q));
    EXPECT_EQ(q.hitFrame, &nearFish);
    EXPECT_NEAR(q.hitPoint.z, 10 - 0.3f, 1e-3f);

    // The segment ends before the near fish's sphere: nothing.
    CFrame::pickQuery shortQ = q;
    shortQ.hitFrame = nullptr;
    shortQ.maxDistance = 7;
    EXPECT_FALSE(CFrame::PickFrames(shortQ));
    EXPECT_EQ(shortQ.hitFrame, nullptr);

    // Not pickable any more: the far one is hit.
    nearFish.SetPickable(false);
    q.hitFrame = nullptr;
    ASSERT_TRUE(CFrame::PickFrames(q));
    EXPECT_EQ(q.hitFrame, &farFish);

    // A ray beside both finds nothing.
    q.hitFrame = nullptr;
    q.origin = {5, 0, 0};
    EXPECT_FALSE(CFrame::PickFrames(q));
}
