/*
 * The five placement operations every controller kind inherits pass straight to the owner's model.
 * When there is no owner or no model, they do nothing or give fixed defaults. The file also maps
 * savegame type ids two ways: to the name of the "PCR" block each kind writes, and to a newly made
 * controller of that kind.
 */
#include "engine/world/kestrune_player_control.h"

#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/world/kestrune_character.h"
#include "engine/world/player_control_default.h"
#include "engine/world/player_control_diver.h"
#include "engine/world/player_control_infobot.h"
#include "engine/world/player_control_zodiac.h"

// Clearing goes through SetArrivalEvent with no script, an empty name and no hotspot. A kind that
// keeps the empty base SetArrivalEvent therefore drops nothing.
void cKestrunePlayerControl::DropArrivalEvent() { SetArrivalEvent(nullptr, cString(""), nullptr); }

void cKestrunePlayerControl::SetPosition(float x, float y, float z)
{
    if (owner && owner->model)
        owner->model->SetPosition(x, y, z);
}

void cKestrunePlayerControl::GetPosition(float out[3])
{
    // Without a model the position reads as the origin, not as stale values in out.
    out[0] = out[1] = out[2] = 0.0f;
    if (owner && owner->model)
        owner->model->GetPosition(&out[0], &out[1], &out[2]);
}

void cKestrunePlayerControl::SetRotation(float a, float b, float c)
{
    if (owner && owner->model)
        owner->model->SetRotation(a, b, c);
}

void cKestrunePlayerControl::SetOrientation(float upX, float upY, float upZ, float forwardX, float forwardY,
                                            float forwardZ)
{
    if (owner && owner->model)
        owner->model->SetOrientation(upX, upY, upZ, forwardX, forwardY, forwardZ);
}

void cKestrunePlayerControl::GetAxes(float out1[3], float out2[3])
{
    // Without a model, up is (0, 1, 0) and facing is (1, 0, 0).
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f), facing(1.0f, 0.0f, 0.0f);
    if (owner && owner->model)
        owner->model->GetAxes(&up, &facing);
    out1[0] = up.x;
    out1[1] = up.y;
    out1[2] = up.z;
    out2[0] = facing.x;
    out2[1] = facing.y;
    out2[2] = facing.z;
}

const char* PlayerControlBlockName(std::int32_t type)
{
    switch (type) {
    // Only these four ids have a block name; any other id gives null.
    case cKestrunePlayerControl::kDefault: return "PCtrlDefault";
    case cKestrunePlayerControl::kZodiac: return "PCtrlZodiac";
    case cKestrunePlayerControl::kDiver: return "PCtrlDiver";
    case cKestrunePlayerControl::kInfobot: return "PCtrlInfobot";
    default: return nullptr;
    }
}

cKestrunePlayerControl* CreatePlayerControl(std::int32_t type, cKestruneCharacter* owner)
{
    switch (type) {
    case cKestrunePlayerControl::kZodiac: return new cKestrunePlayerControlZodiac(owner);
    case cKestrunePlayerControl::kDiver: return new cKestrunePlayerControlDiver(owner);
    case cKestrunePlayerControl::kInfobot: return new cKestrunePlayerControlInfobot(owner);
    // kDefault and every unknown id land here.
    default: return new cKestrunePlayerControlDefault(owner);
    }
}
