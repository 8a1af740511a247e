/*
 * Draws the community lists as pages of rows and keeps them in step with their sources. drawn_ and
 * holders_ run parallel to pages: drawn_ holds the names last drawn, holders_ the row-page objects
 * made for them. Open and OnFrame call Rebuild to recreate a list's rows, and ShowRowPage then
 * decides which row page is visible. Since Rebuild does not choose a visible page itself, each
 * caller must follow it with ShowPage or ShowRowPage.
 */
#include "game/community/FriendsScreen.h"

#include <algorithm>

#include "game/community/CommunityIdentity.h"
#include "game/community/ShownText.h"
#include "game/community/ark_istek.h"
#include "game/community/ark_liste_id.h"
#include "game/community/istek_yolladiklarim.h"
#include "game/community/son_20.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace ss {

SS_REGISTER(FriendsScreen, Behaviour) {
    c.Field("menuPanel", &FriendsScreen::menuPanel);
    c.Field("youText", &FriendsScreen::youText);
    c.Field("pages", &FriendsScreen::pages);
    c.Field("rowsPerPage", &FriendsScreen::rowsPerPage);
    c.Field("rowHeight", &FriendsScreen::rowHeight);
    c.Field("tabColor", &FriendsScreen::tabColor);
    c.Field("openTabColor", &FriendsScreen::openTabColor);
    c.Operation("Open", &FriendsScreen::Open);
    c.Operation("Close", &FriendsScreen::Close);
    c.Operation("ShowPage", &FriendsScreen::ShowPage);
    c.Operation("NextRows", &FriendsScreen::NextRows);
    c.Operation("PreviousRows", &FriendsScreen::PreviousRows);
    c.Operation("Refresh", &FriendsScreen::Refresh);
}

void FriendsScreen::Open() {
    if (menuPanel) menuPanel->SetActive(false);
    if (youText)
        youText->SetText("You are " +
                         ShownText::Clean(CommunityIdentity::EnsureUsername(), kShownNameCharacters));
    GetObject().SetActive(true);
    for (size_t i = 0; i < pages.size(); ++i) {
        // A list that failed at start (on a first start the id arrives after the lists asked)
        // is asked for again; the ones that arrived stay as they are.
        const RecordList* source = pages[i].source;
        if (source && source->RequestsFinished() > 0 && !source->LastSucceeded()) RefreshList(i);
        Rebuild(i);
    }
    // Comes after the rebuilds because it needs the new holders. The tab open last time is kept,
    // but its rows start at the first page again.
    ShowPage(open_);
}

void FriendsScreen::Close() {
    GetObject().SetActive(false);
    if (menuPanel) menuPanel->SetActive(true);
}

void FriendsScreen::ShowPage(int page) {
    // With no pages the upper bound below would be -1, under the lower one, which std::clamp does
    // not allow.
    if (pages.empty()) return;
    // With four pages, a request for 9 opens page 3 and one for -1 opens page 0.
    open_ = std::clamp(page, 0, static_cast<int>(pages.size()) - 1);
    rowPage_ = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const bool open = static_cast<int>(i) == open_;
        if (pages[i].page) pages[i].page->SetActive(open);
        if (pages[i].tab)
            if (Image* image = pages[i].tab->GetComponent<Image>())
                image->color = open ? openTabColor : tabColor;
    }
    ShowRowPage();
}

void FriendsScreen::NextRows() {
    // May step past the end; ShowRowPage clamps it, so pressing on the last page changes nothing.
    // PreviousRows relies on the same clamp at 0.
    ++rowPage_;
    ShowRowPage();
}

void FriendsScreen::PreviousRows() {
    --rowPage_;
    ShowRowPage();
}

void FriendsScreen::Refresh() {
    for (size_t i = 0; i < pages.size(); ++i) RefreshList(i);
}

void FriendsScreen::RefreshList(size_t i) {
    // A bad index or an unset source gives null, and casting null gives null again, so none of the
    // branches below runs.
    RecordList* source = i < pages.size() ? pages[i].source : nullptr;
    if (auto* friends = dynamic_cast<ark_liste_id*>(source)) friends->Login();
    if (auto* received = dynamic_cast<ark_istek*>(source)) received->Login();
    if (auto* sent = dynamic_cast<istek_yolladiklarim*>(source)) {
        sent->ids.clear();
        sent->ids_2.clear();
        sent->Login();
    }
    // The latest players are read against the other lists, so they wait for those as at start.
    if (auto* latest = dynamic_cast<son_20*>(source)) {
        latest->ids.clear();
        latest->ids_2.clear();
        latest->Invoke("bekle", son_20::kDelay);
    }
}

void FriendsScreen::OnFrame() {
    bool changed = false;
    for (size_t i = 0; i < pages.size(); ++i) {
        const RecordList* source = pages[i].source;
        // The first test catches pages before anything was drawn; one Rebuild sizes drawn_ for all
        // of them, and from then on only the comparison counts. It looks at ids alone, so a change
        // in ids_2 does not redraw.
        if (i >= drawn_.size() || (source && source->ids != drawn_[i])) {
            Rebuild(i);
            changed = true;
        }
    }
    // Keeps the player's row page where possible; if the list became shorter, the clamp moves back
    // to the last page left.
    if (changed) ShowRowPage();
}

int FriendsScreen::RowPages(size_t page) const {
    return page < holders_.size() ? static_cast<int>(holders_[page].size()) : 0;
}

void FriendsScreen::Rebuild(size_t i) {
    if (drawn_.size() < pages.size()) drawn_.resize(pages.size());
    if (holders_.size() < pages.size()) holders_.resize(pages.size());
    for (Object* holder : holders_[i]) {
        // Hides the old rows at once, without depending on when Destroy takes effect.
        holder->SetActive(false);
        GetWorld().Destroy(*holder);
    }
    holders_[i].clear();
    const FriendsPage& p = pages[i];
    // Recorded before the early return below, otherwise a page lacking rows or a template would
    // look changed on every frame.
    drawn_[i] = p.source ? p.source->ids : std::vector<std::string>{};
    if (!p.rows || !p.rowTemplate) return;
    // At least one row per page, since k is divided by this.
    const int perPage = std::max(1, rowsPerPage);
    World& world = GetWorld();
    for (size_t k = 0; k < drawn_[i].size(); ++k) {
        // Opens a new holder at each page's first row: with 5 per page, 12 names open holders at k
        // = 0, 5 and 10.
        if (k % perPage == 0) {
            Object& holder = world.CreateObject("RowPage" + std::to_string(k / perPage), p.rows);
            auto* rect = holder.AddComponent<RectTransform>();
            rect->anchorMin = {0, 0};
            rect->anchorMax = {1, 1};
            rect->sizeDelta = {0, 0};
            holders_[i].push_back(&holder);
        }
        Object& row = world.Instantiate(*p.rowTemplate, holders_[i].back());
        const std::string& name = drawn_[i][k];
        // The entry actions send the row's object name: the person's name exactly as listed.
        row.SetName(name);
        if (Object* label = row.Find("Name"))
            if (Text* text = label->GetComponent<Text>())
                text->SetText(ShownText::Clean(name, kShownNameCharacters));
        // Rows go downwards from 0 within their own holder: with 5 per page, k = 7 is slot 2 of
        // the second holder, at -2 * rowHeight.
        if (auto* rect = row.GetComponent<RectTransform>())
            rect->anchoredPosition.y = -static_cast<float>(k % perPage) * rowHeight;
        // Activated last, once the name, label and position are in place.
        row.SetActive(true);
    }
}

void FriendsScreen::ShowRowPage() {
    const int count = RowPages(static_cast<size_t>(open_));
    // The inner max keeps the upper bound at 0 when there are no row pages, so the range stays
    // valid and rowPage_ becomes 0.
    rowPage_ = std::clamp(rowPage_, 0, std::max(0, count - 1));
    // Without pages open_ has nothing to refer to, so the indexing below must not be reached.
    if (static_cast<size_t>(open_) >= pages.size()) return;
    for (int k = 0; k < count; ++k) holders_[open_][k]->SetActive(k == rowPage_);
    if (Text* counter = pages[open_].counter)
        counter->SetText(count > 1 ? std::to_string(rowPage_ + 1) + " / " + std::to_string(count) : "");
}

}  // namespace ss
