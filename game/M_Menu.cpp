// Screen selection, the store page and the support mail.
#include "game/M_Menu.h"

#include <array>

#include "engine/platform/Application.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/SetupCheck.h"
#include "game/Toast.h"

namespace zel {

using menu_screen::kNone;

// Shows up to five screens of Scenes_00 at once, in slots ordered from back to front. ChooseScene
// is the one place that changes the selection: it records the slots, hides what was not chosen and
// shows the rest. ChooseSceneMultiple and GoToBackScene treat the slots as a stack, using UsedRun
// to find its height and calling ChooseScene with one screen more or fewer. The store and mail
// buttons build a link and fall back to a notice when it cannot be opened.
void M_Menu::SetActive(int ii, bool isActive, float aniTime) {
    if (ii < 0 || ii >= static_cast<int>(Scenes_00.size())) return;
    if (!Require(*this, Scenes_00[static_cast<size_t>(ii)], "Scenes_00", ii)) return;
    GameObject* screen = Scenes_00[static_cast<size_t>(ii)].get();
    // Showing ignores aniTime, but hiding acts only when it is non-zero, so ChooseScene needs a
    // non-zero animationTime to close screens.
    if (isActive)
        screen->SetActive(true);
    else if (aniTime != 0.0f)
        screen->SetActive(false);
}

void M_Menu::ChooseScene(int ssn0, int ssn1, int ssn2, int ssn3, int ssn4) {
    const std::array<int, 5> slots{ssn0, ssn1, ssn2, ssn3, ssn4};
    // Recorded before any screen is touched, and as given, even for an index outside Scenes_00.
    // UsedRun later reads these values to work out the stack.
    SelectedSN00 = ssn0;
    SelectedSN01 = ssn1;
    SelectedSN02 = ssn2;
    SelectedSN03 = ssn3;
    SelectedSN04 = ssn4;
    for (int ii = 0; ii < static_cast<int>(Scenes_00.size()); ++ii) {
        bool chosen = false;
        for (int s : slots) chosen = chosen || s == ii;
        if (!chosen) SetActive(ii, false, animationTime);
    }
    for (int k = 0; k < 5; ++k) {
        int s = slots[static_cast<size_t>(k)];
        if (s == kNone || s < 0 || s >= static_cast<int>(Scenes_00.size())) continue;
        if (!Require(*this, Scenes_00[static_cast<size_t>(s)], "Scenes_00", s)) continue;
        GameObject* screen = Scenes_00[static_cast<size_t>(s)].get();
        // Later siblings draw on top: slot 0 at the back, the last slot in front.
        screen->transform().SetSiblingIndex(k);
        // A screen kept from the last selection is not switched on again, only moved. Going from
        // the main menu to play, the level badge stays active and its index goes from 3 to 1.
        if (!screen->activeSelf()) SetActive(s, true, animationTime);
    }
}

namespace {
// How many slots from slot 0 are used without a gap; -1 when the selection is not well formed.
int UsedRun() {
    const std::array<int, 5> s{M_Menu::SelectedSN00, M_Menu::SelectedSN01, M_Menu::SelectedSN02,
                               M_Menu::SelectedSN03, M_Menu::SelectedSN04};
    int n = 0;
    while (n < 5 && s[static_cast<size_t>(n)] != kNone) ++n;
    // A used slot after the first empty one means a gap, which gives -1. Two screens followed by
    // three kNone give 2; a screen, kNone, then another screen give -1.
    for (int k = n; k < 5; ++k)
        if (s[static_cast<size_t>(k)] != kNone) return -1;
    return n;
}
}  // namespace

// Puts the screen in the first free slot, in front of the others. Nothing happens when no slot is
// used, all five are, or there is a gap. ChooseScene takes its arguments by value, so passing the
// selection it is about to overwrite works.
void M_Menu::ChooseSceneMultiple(int ssn) {
    switch (UsedRun()) {
        case 1:
            ChooseScene(SelectedSN00, ssn, kNone, kNone, kNone);
            break;
        case 2:
            ChooseScene(SelectedSN00, SelectedSN01, ssn, kNone, kNone);
            break;
        case 3:
            ChooseScene(SelectedSN00, SelectedSN01, SelectedSN02, ssn, kNone);
            break;
        case 4:
            ChooseScene(SelectedSN00, SelectedSN01, SelectedSN02, SelectedSN03, ssn);
            break;
        default:
            break;
    }
}

// Drops the front screen. A single remaining screen is never removed, so going back cannot leave
// the menu empty.
void M_Menu::GoToBackScene() {
    switch (UsedRun()) {
        case 2:
            ChooseScene(SelectedSN00, kNone, kNone, kNone, kNone);
            break;
        case 3:
            ChooseScene(SelectedSN00, SelectedSN01, kNone, kNone, kNone);
            break;
        case 4:
            ChooseScene(SelectedSN00, SelectedSN01, SelectedSN02, kNone, kNone);
            break;
        case 5:
            ChooseScene(SelectedSN00, SelectedSN01, SelectedSN02, SelectedSN03, kNone);
            break;
        default:
            break;
    }
}

std::string M_Menu::StoreURL() {
    return "https://" + World::Current().settings().storeHost +
           "/store/apps/details?id=" + Application::identifier();
}

std::string M_Menu::SupportMailURL() {
    // Subject and body are escaped separately, before joining, so that spaces and line breaks
    // survive while the "?", "&" and "=" between the parts keep their meaning.
    std::string subject = MyEscapeURL("Zelvora! Support");
    std::string body = MyEscapeURL("User ID : " + Application::deviceUniqueIdentifier() +
                                   "\n\n\n Type your message here: ");
    return "mailto:" + World::Current().settings().supportEmail + "?subject=" + subject +
           "&body=" + body;
}

void M_Menu::RateButtonClick() {
    if (!Application::OpenURL(StoreURL()))
        if (Toast* notice = linkNotice.get()) notice->Show("No app store opens here");
}

void M_Menu::SendMailClick() {
    if (!Application::OpenURL(SupportMailURL()))
        if (Toast* notice = linkNotice.get())
            notice->Show("No mail app here: write to " + World::Current().settings().supportEmail);
}

// Percent-encodes byte by byte: a space becomes "%20", a line break "%0a", and a multi-byte UTF-8
// character one triplet per byte.
std::string M_Menu::MyEscapeURL(const std::string& url) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(url.size() * 3);
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and c >>
    // 4 would index outside kHex.
    for (unsigned char c : url) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '(' || c == ')' || c == '*' || c == '-' || c == '.' || c == '_' ||
                    c == '~';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

ZEL_COMPONENT(M_Menu) {
    r.Field("animationTime", &M_Menu::animationTime);
    r.Field("Scenes_00", &M_Menu::Scenes_00);
    r.Field("linkNotice", &M_Menu::linkNotice);
    r.Method("ChooseSceneMultiple", &M_Menu::ChooseSceneMultiple);
    r.Method("GoToBackScene", &M_Menu::GoToBackScene);
    r.Method("RateButtonClick", &M_Menu::RateButtonClick);
    r.Method("SendMailClick", &M_Menu::SendMailClick);
}

}  // namespace zel
