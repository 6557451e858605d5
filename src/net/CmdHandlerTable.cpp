// Handlers by command number, safe against changes during a dispatch.
#include "net/CmdHandlerTable.h"

#include <algorithm>

// Keeps one shared list of entries per command number. A dispatch raises a counter on its list, so
// a removal during it just blanks entries, and compact erases them once the counter is back at
// zero. The pass holds its own pointer to the list and copies each entry before the call, so
// handlers may change the table under it. add appends without a search for duplicates and ignores
// an empty handler.
void CmdHandlerTable::add(int cmd, const pf::Fn& handler, std::shared_ptr<void> keepAlive) {
    if (!handler) return;
    auto& list = lists_[cmd];
    if (!list) list = std::make_shared<List>();
    list->entries.push_back(Entry{handler, std::move(keepAlive), false});
}

void CmdHandlerTable::remove(int cmd, const pf::Fn& handler) {
    auto it = lists_.find(cmd);
    if (it == lists_.end()) return;
    auto list = it->second;
    for (auto& entry : list->entries) {
        if (entry.blank || !(entry.fn == handler)) continue;
        entry.blank = true;
        entry.keep.reset();
    }
    // Does nothing while a pass runs on the list; that pass compacts again when it ends.
    compact(cmd, list);
}

std::size_t CmdHandlerTable::count(int cmd) const {
    auto it = lists_.find(cmd);
    if (it == lists_.end()) return 0;
    const auto& entries = it->second->entries;
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.blank; }));
}

void CmdHandlerTable::compact(int cmd, const std::shared_ptr<List>& list) {
    if (list->dispatching > 0) return;
    std::erase_if(list->entries, [](const Entry& e) { return e.blank; });
    auto it = lists_.find(cmd);
    // After a clear inside a pass, a handler may have added a new list under the same number; the
    // identity check keeps that one.
    if (list->entries.empty() && it != lists_.end() && it->second == list) lists_.erase(it);
}

bool CmdHandlerTable::dispatch(int cmd, const pf::Value& body, const std::function<bool(const void* keep)>& skip,
                               const std::function<bool()>& stop) {
    if (count(cmd) == 0) return false;
    // Held for the pass: a handler may clear the table.
    const std::shared_ptr<List> list = lists_.at(cmd);
    struct Pass {
        CmdHandlerTable& table;
        int cmd;
        const std::shared_ptr<List>& list;
        ~Pass() {
            --list->dispatching;
            table.compact(cmd, list);
        }
    };
    ++list->dispatching;
    const Pass pass{*this, cmd, list};
    // With three entries standing and a fourth added by the first handler, the loop still ends
    // after index 2.
    const std::size_t standing = list->entries.size();
    for (std::size_t i = 0; i < standing && i < list->entries.size(); ++i) {
        // A copy: the call may change the list, and the entry's keep-alive
        // holds its owner for the length of the call.
        const Entry entry = list->entries[i];
        if (entry.blank) continue;
        if (skip && entry.keep && skip(entry.keep.get())) continue;
        entry.fn(body);
        if (stop && stop()) break;
    }
    return true;
}
