#pragma once
// The Friends screen, opened from the main menu: one page a list (friends, requests received,
// requests sent, the latest players, the search), the people of the open page as rows in pages
// of rowsPerPage, and tabs between the pages. Each row is a copy of its page's row template,
// named after the person, so the add, accept and reject buttons inside it (ekle, kabul, red)
// act on that person. The rows follow their list: when a list changes (an answer arrived, a
// refresh cleared it) its rows are made afresh; a row an action hid stays hidden until then.
//
// Opening the screen asks again for the lists whose last request failed. The lists belong to the
// community scripts on the always-active community object; the screen
// only reads them, so closing it stops nothing but the rows' own pending actions.
// Main thread only.
#include <string>
#include <vector>

#include "game/community/FriendsPage.h"
#include "platform/core/behaviour.h"
#include "platform/math/color.h"

namespace ss {

class Object;
class Text;

class FriendsScreen : public Behaviour {
 public:
    static constexpr int kFriends = 0, kReceived = 1, kSent = 2, kLatest = 3, kSearch = 4;
    static constexpr size_t kShownNameCharacters = 24;

    Object* menuPanel = nullptr;  // hidden while the screen is open
    Text* youText = nullptr;      // "You are <the install's name>", filled when the screen opens
    std::vector<FriendsPage> pages;
    int rowsPerPage = 6;
    float rowHeight = 150;  // canvas units from one row's top to the next
    Color tabColor{0.11f, 0.17f, 0.33f, 1};
    Color openTabColor{1.0f, 0.64f, 0.0f, 1};

    void Open();
    void Close();
    void ShowPage(int page);
    void NextRows();
    void PreviousRows();
    // Asks for every list again: the friend list and the requests received clear themselves; the
    // requests sent and the latest players append, so the screen clears those first.
    void Refresh();
    // Asks for one page's list again, as Refresh does.
    void RefreshList(size_t page);

    int OpenPage() const { return open_; }
    int RowPage() const { return rowPage_; }

    void OnFrame() override;

 private:
    void Rebuild(size_t page);
    void ShowRowPage();
    int RowPages(size_t page) const;

    int open_ = 0;
    int rowPage_ = 0;
    std::vector<std::vector<std::string>> drawn_;  // the names each page's rows were made from
    std::vector<std::vector<Object*>> holders_;    // each page's row-page holders
};

}  // namespace ss
