// The real game scene in a headless world: stored keys set before it loads, analytics in
// memory, sounds recorded, and taps injected at a button's on-screen rectangle.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SceneManager.h"
#include "engine/platform/Screen.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiModule.h"
#include "game/M_Menu.h"
#include "support/HeadlessApp.h"

namespace zel::test {

class GameScene {
public:
    // `stored` runs against the fresh data folder's preferences before the scene loads.
    template <class F>
    explicit GameScene(F&& stored) {
        Screen::SetSize(540, 960);
        std::string error;
        EXPECT_TRUE(SceneManager::LoadProjectSettings(app.world(), error)) << error;
        calls = &app.world().Module<Services>().UseMemoryRecorder();
        sounds = &app.world().Module<AudioModule>().UseNullBackend();
        app.world().Module<Input>();
        app.world().Module<Prefs>();
        stored();
        EXPECT_TRUE(app.world().Module<SceneManager>().LoadSceneNow(0, error)) << error;
    }
    GameScene() : GameScene([] {}) {}

    Scene& scene() { return app.scene(); }
    // By exact name, switched off or not (names in the game scene are unique).
    GameObject& Find(const std::string& name) {
        for (const auto& o : scene().objects())
            if (o->name == name && !o->IsDestroyPending()) return *o;
        ADD_FAILURE() << "no object '" << name << "'";
        return *scene().objects().front();
    }
    std::string TextOf(const std::string& name) {
        Label* l = Find(name).GetComponent<Label>();
        return l ? l->text : "<no label on " + name + ">";
    }

    // Press and release at the middle of the button's rectangle, one frame each, as a finger
    // does once the button has come in on its screen (up to two seconds). Fails when another
    // element would take the press.
    // `where` is the point in the rectangle, (0, 0) its lower-left corner.
    void Tap(const std::string& buttonName, Vec2 where = Vec2{0.5f}) {
        UiModule& ui = app.world().Module<UiModule>();
        const UiModule::Item* item = nullptr;
        Vec2 at{0.0f};
        for (int frame = 0; frame <= 120; ++frame) {
            if (frame > 0) app.Step();
            ui.Collect();
            item = nullptr;
            for (const auto& it : ui.items())
                if (it.kind == UiModule::Item::kButton &&
                    it.component->gameObject().name == buttonName &&
                    it.component->gameObject().activeInHierarchy())
                    item = &it;
            if (!item) continue;
            Vec2 lo = item->rect.ScreenMin(), hi = item->rect.ScreenMax();
            at = lo + (hi - lo) * where;
            if (hi.x - lo.x > 1 && ui.ButtonAt(at) == item->component) break;
        }
        ASSERT_TRUE(item) << "no button '" << buttonName << "' on screen";
        ASSERT_EQ(ui.ButtonAt(at), item->component) << buttonName << " is covered";
        Input& input = app.world().Module<Input>();
        input.InjectPointerDown(at);
        app.Step();
        input.InjectPointerUp(at);
        app.Step();
    }

    // The screens of M_Menu's table that are switched on, in sibling order.
    std::vector<int> Shown() {
        M_Menu* menu = M_Menu::I();
        std::vector<std::pair<int, int>> order;
        for (size_t i = 0; i < menu->Scenes_00.size(); ++i) {
            GameObject* s = menu->Scenes_00[i].get();
            if (s && s->activeSelf()) order.push_back({s->transform().GetSiblingIndex(), int(i)});
        }
        std::sort(order.begin(), order.end());
        std::vector<int> out;
        for (auto& [sibling, screen] : order) out.push_back(screen);
        return out;
    }

    HeadlessApp app;
    MemoryRecorder* calls = nullptr;
    NullAudioBackend* sounds = nullptr;
};

}  // namespace zel::test
