// Level themes: which one a level wears and how it is put on the tower and the scene.
#include "game/LevelThemes.h"

#include <algorithm>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "tower/Tower.h"
#include "tower/TowerMeshes.h"

namespace zel {

namespace {

using ThemeColor = Color LevelThemes::Theme::*;
constexpr std::pair<const char*, ThemeColor> kColors[] = {
    {"columnStripe", &LevelThemes::Theme::columnStripe},
    {"columnBand", &LevelThemes::Theme::columnBand},
    {"cap", &LevelThemes::Theme::cap},
    {"sky", &LevelThemes::Theme::sky},
    {"fog", &LevelThemes::Theme::fog},
    {"haze", &LevelThemes::Theme::haze},
    {"finishOuter", &LevelThemes::Theme::finishOuter},
    {"finishInner", &LevelThemes::Theme::finishInner},
    {"ground", &LevelThemes::Theme::ground},
};

void Tint(GameObject* go, const Color& c) {
    MeshRenderer* r = go ? go->GetComponent<MeshRenderer>() : nullptr;
    if (Material* m = r ? r->material() : nullptr) m->SetColor(c);
}

}  // namespace

int LevelThemes::ThemeIndex(int levelNumber, int levelsPerTheme, int themeCount) {
    if (themeCount <= 0) return -1;
    const int stretch = std::max(1, levelsPerTheme);
    return (std::max(0, levelNumber) / stretch) % themeCount;
}

const LevelThemes::Theme* LevelThemes::ThemeFor(int levelNumber) const {
    int i = ThemeIndex(levelNumber, levelsPerTheme, static_cast<int>(themes.size()));
    return i < 0 ? nullptr : &themes[static_cast<size_t>(i)];
}

void LevelThemes::Apply(int levelNumber, Tower& tower) {
    const int i = ThemeIndex(levelNumber, levelsPerTheme, static_cast<int>(themes.size()));
    if (i < 0) return;
    const Theme& t = themes[static_cast<size_t>(i)];
    // Only the worn theme's meshes are kept (the old tower holds its own until it goes): a run
    // through every theme would otherwise keep them all, on the GPU too.
    if (worn_ != i) meshes_ = {}, worn_ = i;
    Meshes& m = meshes_;
    if (!m.column) m.column = TowerMeshes::Column(t.columnStripe, t.columnBand);
    if (!m.finish) m.finish = TowerMeshes::FinishTarget(t.finishOuter, t.finishInner);

    if (GameObject* body = tower.body.get())
        if (auto* f = body->GetComponent<MeshFilter>()) f->SetSharedMesh(m.column);
    if (Transform* cap = tower.transform().Find("Cap")) Tint(&cap->gameObject(), t.cap);
    if (GameObject* finish = tower.finishGO.get()) {
        if (Transform* p = finish->transform().Find("Platform"))
            if (auto* f = p->gameObject().GetComponent<MeshFilter>()) f->SetSharedMesh(m.finish);
        if (Transform* g = finish->transform().Find("Ground")) Tint(&g->gameObject(), t.ground);
    }
    if (Camera* cam = sky.get()) cam->backgroundColor = t.sky;
    if (RenderSettings* rs = fog.get()) rs->fogColor = t.fog;
    for (const Ref<MeshRenderer>& h : haze)
        if (MeshRenderer* r = h.get())
            if (Material* mat = r->material()) mat->SetColor(t.haze);
}

bool FieldCodec<LevelThemes::Theme>::Read(const Json& j, LevelThemes::Theme& v, LoadContext& ctx,
                                          std::string& err) {
    if (!j.is_object()) return err = "expected a theme object", false;
    v = {};
    unsigned seen = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "name") {
            if (!FieldCodec<std::string>::Read(it.value(), v.name, ctx, err)) return false;
            continue;
        }
        auto c = std::find_if(std::begin(kColors), std::end(kColors),
                              [&](const auto& e) { return it.key() == e.first; });
        if (c == std::end(kColors)) return err = "unknown theme member '" + it.key() + "'", false;
        if (!FieldCodec<Color>::Read(it.value(), v.*(c->second), ctx, err))
            return err = "theme member '" + it.key() + "': " + err, false;
        seen |= 1u << (c - std::begin(kColors));
    }
    for (size_t k = 0; k < std::size(kColors); ++k)
        if (!(seen & (1u << k)))
            return err = "theme '" + v.name + "' lacks its colour '" + kColors[k].first + "'",
                   false;
    return true;
}

ZEL_COMPONENT(LevelThemes) {
    r.Field("themes", &LevelThemes::themes);
    r.Field("levelsPerTheme", &LevelThemes::levelsPerTheme);
    r.Field("sky", &LevelThemes::sky);
    r.Field("fog", &LevelThemes::fog);
    r.Field("haze", &LevelThemes::haze);
}

}  // namespace zel
