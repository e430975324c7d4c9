// Everything that lives in the water: CSeaCreatures (a frame with a model and a chained vertex
// animation), CSwimming (cruise speed, steering toward a desired direction, staying under the
// surface and above the sea bed) and CAnimatingFish (a swimming fish tied to one behaviour
// record, put back into the water near the diver when it strays).
#pragma once

#include "platform/Math3DTypes.h"
#include "world/FishAI.h"

#include <cstdint>
#include <string>

class CFrame;
class CModel;

class CSeaCreatures {
public:
    // The running animation. The six free words are the creature's own (a fish keeps its
    // world bounding box there, the diver the box of its current animation).
    struct animState {
        float rate = 1.0f; // animation frames advanced per Animate
        float time = 0;
        float box[6] = {0, 0, 0, 0, 0, 0};
        int32_t mode = 0; // kModeHold: hold on the last frame when the cycle ends
        int32_t reserved = 0;
        animState* next = nullptr; // continue with this one when the cycle ends
    };
    static constexpr int32_t kModeHold = 3;

    CSeaCreatures();
    CSeaCreatures(const CSeaCreatures&) = delete;
    CSeaCreatures& operator=(const CSeaCreatures&) = delete;
    virtual ~CSeaCreatures();

    // Unloads, then makes a frame with the model under the current scene root. 1 when loaded;
    // 0 when the model cannot be made (the creature stays without a frame and every later
    // step leaves it alone).
    virtual int Load(const std::string& model, float scale);
    virtual void Unload();
    virtual void Update() = 0;
    virtual void Animate();
    // Does nothing here; fish continue with the chained state.
    virtual void RestartAnimation();

    void SetScale(float scale);
    void SetAnimationPeriod(float period);
    void RandomizeAnimationRate();
    void SetPosition(float x, float y, float z);
    const D3DVECTOR& GetPosition() const { return m_vPosition; }
    // The model's bounding box corners through the frame's world matrix.
    void GetWorldBox(D3DVECTOR& min, D3DVECTOR& max);

    CFrame* GetFrame() const { return m_pFrame; }
    // The frame's model, or null.
    CModel* GetModel() const;
    const std::string& GetModelName() const { return m_strModel; }
    animState& GetAnimState() { return m_anim; }
    const animState& GetAnimState() const { return m_anim; }
    float GetAnimPeriod() const { return m_fAnimPeriod; }
    void SetAnimSpeed(float speed) { m_fAnimSpeed = speed; }

protected:
    CFrame* m_pFrame = nullptr; // owned; its owner points back here
    D3DVECTOR m_vPosition;
    float m_fAnimPeriod = 4.0f;
    float m_fAnimSpeed = 1.0f;
    animState m_anim;
    std::string m_strModel;
};

class CSwimming : public CSeaCreatures {
public:
    CSwimming();

    // Shows the frame, animates and moves.
    void Update() override;
    virtual void Move();
    virtual void SetCruiseSpeed(float speed);
    virtual void Steer();

    void SetDesiredDirection(float x, float y, float z);
    void SetDesiredDirection(const D3DVECTOR& v) { SetDesiredDirection(v.x, v.y, v.z); }
    void SetHeading(float x, float z);
    // Fish models face -z: they swim against the frame's forward axis.
    D3DVECTOR GetSwimDirection();

    float GetCruiseSpeed() const { return m_fCruiseSpeed; }
    float GetSpeed() const { return m_fSpeed; }
    void SetSpeed(float speed) { m_fSpeed = speed; }
    float GetYaw() const { return m_fYaw; }
    float GetPitch() const { return m_fPitch; }
    void SetPitch(float pitch) { m_fPitch = pitch; }
    float GetYawRate() const { return m_fYawRate; }
    const D3DVECTOR& GetDesiredDirection() const { return m_vDesired; }
    // 1.5 times the model's height: how far a creature keeps from the surface and the bed.
    float GetClearance();
    // The terrain's height there; -500 when the level has no terrain.
    static float GetBedHeight(float x, float y, float z);

protected:
    int32_t m_nReserved = 0;
    float m_fCruiseSpeed = 0;
    D3DVECTOR m_vDesired;
    float m_fSpeed = 0; // one update moves by m_fSpeed / 15
    float m_fYaw = 0;
    float m_fPitch = 0;
    float m_fLean = 0; // -20 x the yaw rate
    float m_fYawRate = 0;
    int32_t m_bModelShown = 1;
    int32_t m_bFlag = 1;
    float m_fSteerGain = 3.0f;
};

class CAnimatingFish : public CSwimming {
public:
    CAnimatingFish();

    // Continues with the chained state at time 1.0; without one, starts the current state
    // again at time 1.0.
    void RestartAnimation() override;
    // Animates once more, moves, and respawns when farther than 200 units from the diver.
    void Move() override;
    // Loads the model at m_fLoadScale and resets the swimming state. 1 when loaded, else 0.
    virtual int LoadFish(const std::string& model, float weight, const std::string& name);
    // Back into the water 130 units from the diver, 30 deep, with a new heading and weight.
    virtual void Respawn();

    void AttachAIRecord(CFishAI::fish* record);
    CFishAI::fish* GetAIRecord() const { return m_pAIRecord; }
    int GetSpecies() const { return m_nSpecies; }
    float GetWeight() const { return m_fWeight; }
    const std::string& GetName() const { return m_strName; }
    float GetRadius() const { return m_fRadius; }
    float GetLoadScale() const { return m_fLoadScale; }

    static constexpr float kRespawnDepth = -30.0f;

protected:
    std::string m_strName;
    float m_fLoadScale = 1.0f;
    float m_fWeight = 0;
    float m_fRadius = 0;
    CFishAI::fish* m_pAIRecord = nullptr;
    int32_t m_nSpecies = -1;
};
