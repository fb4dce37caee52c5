/*
 * Turns a save problem held by the progress store into a message for the player. The store's mode
 * picks the wording, the problem itself is added as detail, and only then is the panel shown. With
 * no problem to tell, start returns early and leaves the panel as it was laid out.
 */
#include "game/frontend/ProgressNotice.h"

#include "game/frontend/MenuPanels.h"
#include "platform/host/log.h"
#include "platform/store/progress_store.h"

namespace ll {

void ProgressNotice::reflect(TypeBuilder<ProgressNotice>& t) {
    t.field("panel", &ProgressNotice::panel).field("message", &ProgressNotice::message).method("dismiss", &ProgressNotice::dismiss);
}

void ProgressNotice::start() {
    ProgressStore& store = ProgressStore::instance();
    const std::string problem = store.takeSaveProblemToTell();
    if (problem.empty()) return;
    std::string text;
    switch (store.mode()) {
    case ProgressStore::Mode::ReadOnly:
        text = "Your saved progress is shown, but nothing you win or buy from now on can be saved.";
        break;
    case ProgressStore::Mode::Writable:
        text = "Your latest progress could not be saved. What you win or buy may be lost when the game closes.";
        break;
    // Any mode but the two above gets the wording for no saving at all.
    default:
        text = "Progress cannot be saved on this device: what you win or buy will be lost when the game closes.";
        break;
    }
    text += "\n(" + store.path() + ": " + problem + ")";
    // Without a label the panel still opens, only without this text.
    if (TextLabel* label = message.get())
        label->setText(text);
    else
        reportMissing("message");
    MenuPanels::setActive(*this, panel, "panel", true);
    Log::info("Told the player that progress cannot be saved: " + problem);
}

void ProgressNotice::dismiss() { MenuPanels::setActive(*this, panel, "panel", false); }

} // namespace ll
