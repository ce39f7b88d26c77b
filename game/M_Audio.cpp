// The sound switch, its button pictures and the interface sounds.
#include "game/M_Audio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Transform.h"

namespace zel {

void M_Audio::Created() {
    // Absent is stored as 1; anything but 1 is rewritten as 0.
    SetIsActive(IsActive());
    UIRefresh();
}

bool M_Audio::IsActive() const {
    return Prefs::GetInt(kKey, 1) == 1;
}

void M_Audio::SetIsActive(bool value) {
    Prefs::SetInt(kKey, value ? 1 : 0);
}

void M_Audio::UIRefresh() {
    GameObject* button = AudioButtonTransform.get();
    if (!button) return;
    const auto& children = button->transform().children();
    bool on = IsActive();
    if (children.size() > 0) children[0]->gameObject().SetActive(on);
    if (children.size() > 1) children[1]->gameObject().SetActive(!on);
}

void M_Audio::AudioToogle() {
    SetIsActive(!IsActive());
    UIRefresh();
}

void M_Audio::Play(AC aC) {
    if (!IsActive()) return;
    const std::vector<std::shared_ptr<AudioClip>>* list = nullptr;
    if (aC == AC::A)
        list = &A;
    else if (aC == AC::B)
        list = &B;
    else
        return;
    if (list->empty()) return;
    int i = Random::Range(0, static_cast<int>(list->size()));
    if (zel::AudioSource* source = AudioSource.get())
        source->PlayOneShot((*list)[static_cast<size_t>(i)], 1.0f);
}

void M_Audio::ButtonClick() {
    Play(AC::A);
}

ZEL_COMPONENT(M_Audio) {
    r.Field("AudioSource", &M_Audio::AudioSource);
    r.Field("A", &M_Audio::A);
    r.Field("B", &M_Audio::B);
    r.Field("AudioButtonTransform", &M_Audio::AudioButtonTransform);
    r.Method("AudioToogle", &M_Audio::AudioToogle);
    r.Method("ButtonClick", &M_Audio::ButtonClick);
    r.Method("UIRefresh", &M_Audio::UIRefresh);
}

}  // namespace zel
