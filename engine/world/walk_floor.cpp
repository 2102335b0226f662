/*
 * Judges whether a point lies on walkable floor across a scene's layers, and picks where a saved
 * player stands from its controller kind.
 */
#include "engine/world/walk_floor.h"

#include "engine/world/controller_block.h"
#include "engine/world/kestrune_environment_layer.h"
#include "engine/world/kestrune_player_control.h"

bool OnFloor(const DynArray<cKestruneEnvironmentLayer*>& layers, float x, float z, const std::uint8_t* enabled)
{
    // A negative answer leaves the verdict as it was, so the last enabled layer that answers 0 or
    // 1 decides; if none answers, the point is off the floor.
    int verdict = 0;
    for (std::int32_t i = 0; i < layers.count; ++i) {
        const cKestruneEnvironmentLayer& layer = *layers.data[i];
        // A saved enabled array, when given, replaces each layer's own flag and is indexed like
        // layers.
        if (!(enabled ? enabled[i] : layer.enabled))
            continue;
        const int holds = layer.ContainingVerdict(x, z);
        if (holds >= 0)
            verdict = holds;
    }
    return verdict == 1;
}

std::optional<FloorSpot> SavedFloorSpot(std::int32_t kind, const ControllerBlock& controller,
                                          const float position[3])
{
    switch (kind) {
    case cKestrunePlayerControl::kDefault:
    case cKestrunePlayerControl::kDiver: {
        const std::vector<PathRecord>& path = controller.walk.path;
        // With more than one path point, the walk's last point is the spot, marked true; otherwise
        // the current position is used, marked false.
        if (path.size() > 1)
            return FloorSpot{path.back().x, path.back().z, true};
        return FloorSpot{position[0], position[2], false};
    }
    case cKestrunePlayerControl::kZodiac:
        // Under way as the restored boat is: with speed or an event to run.
        if (controller.speed > 0.0f || controller.eventScriptId != 0)
            return FloorSpot{controller.target[0], controller.target[2], true};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}
