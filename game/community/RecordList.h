#pragma once
// A community script whose answer is a record list: (name, id, ignored) triples read into ids
// (the names) and ids_2 (the ids), in answer order. The friend list, the requests received and
// sent, the latest players and the search all read records this way; they differ in what they
// leave out:
//   self check   the player's own record (name equal to "Username", or id equal to "Myid");
//   cross-check  a person already in the requests received, the friends or the requests sent,
//                as the scripts on the same object hold those lists at this moment.
// A record left out drops its name and its id together, so ids[i] and ids_2[i] always belong to
// one person. "sildi id" goes to the log for each record the cross-check drops.
#include <string>
#include <vector>

#include "game/community/CommunityRequest.h"

namespace ss {

class Object;

class RecordList : public CommunityRequest {
 public:
    std::vector<std::string> ids;
    std::vector<std::string> ids_2;
    std::string arkadas;
    std::string arkadas_id;
    int myidd = 0;
    std::string m_User;
    std::string m_Password;

 protected:
    enum class Checks { None, Self, SelfAndOthers };
    virtual Checks GetChecks() const = 0;

    Shape GetShape() const override { return {.guarded = false, .keeps = true, .fieldsRead = 1}; }
    Form BuildForm() const override { return {{"name", m_User}}; }
    std::string UserValue(const Fields&) const override { return m_User; }
    void OnSuccess(const Fields& fields) override;

    void ClearLists();
    // Reads the records of a success answer into the lists, leaving out what GetChecks says.
    void ReadRecords(const Fields& fields);
    // Starts the request, then takes the stored id as the next request's name.
    void StartAndTakeId();
};

}  // namespace ss
