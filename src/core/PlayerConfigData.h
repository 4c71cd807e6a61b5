/*
 * Keeps six tuning numbers in private fields, which readers get through plain getters and a
 * visitor gets by name. Load hands out a pointer to the one shared object, so a caller tests it
 * for null before reading.
 */
#pragma once
// The physics of a runner, shared by every runner (asset data/Data/Korvel.Tumbra.PlayerConfigData.json).
#include "util/ConfigAsset.h"

namespace Korvel::Tumbra {

class PlayerConfigData {
public:
    static constexpr const char* FullTypeName = "Korvel.Tumbra.PlayerConfigData";
    // The shipped asset, loaded once; nullptr while it is missing or malformed.
    static PlayerConfigData* Load() {
        return ConfigAsset<PlayerConfigData>::Get(std::string("Data/") + FullTypeName);
    }

    float DefaultMoveSpeed() const { return defaultMoveSpeed; }
    float JumpForce() const { return jumpForce; }
    float GroundCheckDist() const { return groundCheckDist; }
    float JumpCoolTime() const { return jumpCoolTime; }
    float JumpDelay() const { return jumpDelay; }
    float GiantismScale() const { return giantismScale; }

    // Self is deduced, so one list serves a const object for reading and a mutable one for
    // filling. A field left out here is invisible to the visitor.
    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("defaultMoveSpeed", self.defaultMoveSpeed);
        visit("jumpForce", self.jumpForce);
        visit("groundCheckDist", self.groundCheckDist);
        visit("jumpCoolTime", self.jumpCoolTime);
        visit("jumpDelay", self.jumpDelay);
        visit("giantismScale", self.giantismScale);
    }

private:
    // With no setters, outside code fills these through the references VisitFields passes.
    float defaultMoveSpeed = 0;
    float jumpForce = 0;
    float groundCheckDist = 0;
    float jumpCoolTime = 0;
    float jumpDelay = 0;
    float giantismScale = 0;
};

} // namespace Korvel::Tumbra
