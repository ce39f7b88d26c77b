// LevelThemes: the colours of a level (the column's stripes, the cap, the sky and its fog, the
// finish and the ground under the tower) from a list of themes that moves on every few levels,
// so that neighbouring stretches of levels look apart. Applied to each tower as it is built.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"

namespace zel {

class Camera;
class Mesh;
class MeshRenderer;
class RenderSettings;
class Tower;

class LevelThemes : public Component {
public:
    static void Describe(TypeBuilder<LevelThemes>& r);
    struct Theme {
        std::string name;
        Color columnStripe, columnBand;  // the column's alternating bands
        Color cap;                       // the dome on top
        Color sky, fog, haze;            // camera background, distance fog, haze under the camera
        Color finishOuter, finishInner;  // the finish target's rings
        Color ground;                    // sea, clouds or land under the tower
    };

    std::vector<Theme> themes;
    int levelsPerTheme = 5;
    Ref<Camera> sky;
    Ref<RenderSettings> fog;
    std::vector<Ref<MeshRenderer>> haze;

    // Which theme a level (counted from 0) wears: the same for `levelsPerTheme` levels in a row,
    // then the next, round the list.
    static int ThemeIndex(int levelNumber, int levelsPerTheme, int themeCount);
    const Theme* ThemeFor(int levelNumber) const;
    // Colours the tower's column, its "Cap", its finish's "Platform" and "Ground", and the sky,
    // fog and haze of the scene.
    void Apply(int levelNumber, Tower& tower);

private:
    struct Meshes {
        std::shared_ptr<Mesh> column, finish;
    };
    Meshes meshes_;  // of the theme worn, made when it is put on
    int worn_ = -1;
};

// Scene data: a theme is an object with "name" and every colour of the struct, by its name.
template <>
struct FieldCodec<LevelThemes::Theme> {
    static bool Read(const Json& j, LevelThemes::Theme& v, LoadContext& ctx, std::string& err);
};

}  // namespace zel
