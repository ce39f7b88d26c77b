// M_Audio: the stored sound switch, the sound button's two pictures, and interface sounds picked
// at random from two clip lists.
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

    // True when "AUDIO" holds 1 or is absent.
    bool IsActive() const;
    void SetIsActive(bool value);

    void Play(AC aC);
    void AudioToogle();
    void UIRefresh();
    void ButtonClick();

protected:
    void Created() override;
};

}  // namespace zel
