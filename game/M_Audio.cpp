// The sound switch, its button pictures and the interface sounds.
#include "game/M_Audio.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Prefs.h"
#include "engine/run/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/Transform.h"

namespace zel {

// Keeps the sound on/off switch in Prefs and gates the sounds played here by it. Play draws a
// random clip from one of two lists, while the landing, take-off, stun, win, lose and coin calls
// go through PlayEffect; both routes read the switch afresh, so a toggle takes effect from the
// next sound. Created writes the switch back as 0 or 1, then sets the button pictures to match.
void M_Audio::Created() {
    // Absent is stored as 1; anything but 1 is rewritten as 0.
    SetIsActive(IsActive());
    UIRefresh();
}

bool M_Audio::IsActive() const {
    return Prefs::GetInt(kKey, 1) == 1;
}

// Only stores the value; a caller that wants the button pictures to follow must call UIRefresh
// afterwards, as Created and AudioToogle do.
void M_Audio::SetIsActive(bool value) {
    Prefs::SetInt(kKey, value ? 1 : 0);
}

void M_Audio::UIRefresh() {
    if (!Require(*this, AudioButtonTransform, "AudioButtonTransform")) return;
    GameObject* button = AudioButtonTransform.get();
    const auto& children = button->transform().children();
    bool on = IsActive();
    // The two pictures get opposite states, so one shows at a time. The size checks let a button
    // with fewer children pass.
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
    // An empty list has no index to draw, so it must return before the random pick.
    if (list->empty()) return;
    int i = Random::Range(0, static_cast<int>(list->size()));
    if (zel::AudioSource* source = AudioSource.get())
        source->PlayOneShot((*list)[static_cast<size_t>(i)], 1.0f);
}

// Takes no argument and is registered by name below, which Play with its AC parameter is not.
void M_Audio::ButtonClick() {
    Play(AC::A);
}

// A manager found by the scene search is kept in II, so later calls skip the search. A miss stores
// nothing, so the next call searches again.
M_Audio* M_Audio::Find() {
    if (II) return II.get();
    World* w = World::CurrentOrNull();
    GameObject* go = w ? w->scene().Find(ObjectName()) : nullptr;
    if (M_Audio* found = go ? go->GetComponent<M_Audio>() : nullptr) II = found;
    return II.get();
}

// A null clip is skipped, so a clip field left unset only silences its own sound.
void M_Audio::PlayEffect(const std::shared_ptr<AudioClip>& clip, float volume, float pitch) {
    if (!clip || !IsActive()) return;
    if (zel::AudioSource* source = AudioSource.get()) source->PlayOneShot(clip, volume, pitch);
}

float M_Audio::LandingPitch(int _comboCount) {
    // Semitones of a major scale from the root: each new combo is the next note up.
    static constexpr std::array<int, 11> kScale{0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17};
    // Combo 1 is step 0 and pitch 1.0; combo 3 is step 2, 4 semitones, about 1.26. Combos from 11
    // up stay on the last note, 17 semitones or about 2.67, and 0 plays the root.
    const int step = std::clamp(_comboCount - 1, 0, static_cast<int>(kScale.size()) - 1);
    return std::exp2(static_cast<float>(kScale[static_cast<size_t>(step)]) / 12.0f);
}

void M_Audio::PlayLanding(int _comboCount) {
    PlayEffect(landClip, landVolume, LandingPitch(_comboCount));
}

void M_Audio::PlayTakeOff() {
    PlayEffect(whooshClip, whooshVolume);
}

void M_Audio::PlayStun() {
    PlayEffect(stunClip, stunVolume);
}

void M_Audio::PlayWin() {
    PlayEffect(winClip, winVolume);
}

void M_Audio::PlayLose() {
    PlayEffect(loseClip, loseVolume);
}

void M_Audio::PlayCoin(int _index) {
    // Two semitones a coin for the first five, then level: a short rising shimmer.
    const int step = std::clamp(_index, 0, 4);
    // Dividing by 12 makes each step one semitone: index 0 plays at 1.0, index 4 and beyond at
    // about 1.26.
    PlayEffect(coinClip, coinVolume, std::exp2(static_cast<float>(step) / 12.0f));
}

ZEL_COMPONENT(M_Audio) {
    r.Field("AudioSource", &M_Audio::AudioSource);
    r.Field("A", &M_Audio::A);
    r.Field("B", &M_Audio::B);
    r.Field("AudioButtonTransform", &M_Audio::AudioButtonTransform);
    r.Field("landClip", &M_Audio::landClip);
    r.Field("whooshClip", &M_Audio::whooshClip);
    r.Field("stunClip", &M_Audio::stunClip);
    r.Field("winClip", &M_Audio::winClip);
    r.Field("loseClip", &M_Audio::loseClip);
    r.Field("coinClip", &M_Audio::coinClip);
    r.Field("landVolume", &M_Audio::landVolume);
    r.Field("whooshVolume", &M_Audio::whooshVolume);
    r.Field("stunVolume", &M_Audio::stunVolume);
    r.Field("winVolume", &M_Audio::winVolume);
    r.Field("loseVolume", &M_Audio::loseVolume);
    r.Field("coinVolume", &M_Audio::coinVolume);
    r.Method("AudioToogle", &M_Audio::AudioToogle);
    r.Method("ButtonClick", &M_Audio::ButtonClick);
    r.Method("UIRefresh", &M_Audio::UIRefresh);
}

}  // namespace zel
