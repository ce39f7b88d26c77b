// M_Audio: the stored sound switch, the sound button's two pictures, interface sounds picked
// at random from two clip lists, and the sounds of play (landing, take-off, stun, win, loss,
// coins). Every sound goes through here, so the switch governs them all.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/Manager.h"

namespace zel {

class AudioSource;
class AudioClip;

class M_Audio : public Manager<M_Audio, ManagerStore::LookupOnly> {
public:
    static void Describe(TypeBuilder<M_Audio>& r);
    static constexpr const char* kKey = "AUDIO";
    // The sound kinds; only `A`, the interface click, is played by the game.
    enum class AC : int32_t { A = 0, B = 1 };

    Ref<zel::AudioSource> AudioSource;
    std::vector<std::shared_ptr<AudioClip>> A;
    std::vector<std::shared_ptr<AudioClip>> B;
    // Its first child shows sound on, its second sound off.
    Ref<GameObject> AudioButtonTransform;
    // The sounds of play.
    std::shared_ptr<AudioClip> landClip;
    std::shared_ptr<AudioClip> whooshClip;
    std::shared_ptr<AudioClip> stunClip;
    std::shared_ptr<AudioClip> winClip;
    std::shared_ptr<AudioClip> loseClip;
    std::shared_ptr<AudioClip> coinClip;
    float landVolume = 0.8f;
    float whooshVolume = 0.5f;
    float stunVolume = 0.8f;
    float winVolume = 0.8f;
    float loseVolume = 0.6f;
    float coinVolume = 0.45f;

    // True when "AUDIO" holds 1 or is absent.
    bool IsActive() const;
    void SetIsActive(bool value);

    void Play(AC aC);
    void AudioToogle();
    void UIRefresh();
    void ButtonClick();

    // Plays `clip` once when the sound is on.
    void PlayEffect(const std::shared_ptr<AudioClip>& clip, float volume, float pitch = 1.0f);
    // A landing: the bounce climbs a major scale with the combo, an octave and a half at most.
    void PlayLanding(int _comboCount);
    void PlayTakeOff();
    void PlayStun();
    void PlayWin();
    void PlayLose();
    // The `_index`-th coin of a payout: a run of coins rises a little in pitch.
    void PlayCoin(int _index);
    static float LandingPitch(int _comboCount);

    // The scene's sound manager, or null without a log line: gameplay asks for it on every
    // landing, and scenes built for one room alone have none.
    static M_Audio* Find();

protected:
    void Created() override;
};

}  // namespace zel
