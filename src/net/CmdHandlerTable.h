#pragma once
// CmdHandlerTable: the handlers of a command socket by command number. A
// handler may stand twice; removing one blanks all its entries, which are
// skipped and compacted away once no dispatch of the number runs. A
// dispatch calls the entries that stood when it began, in order; an entry
// added during it waits for the next command of that number. A handler may
// add, remove, dispatch again or clear the table from inside its call.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

class CmdHandlerTable {
public:
    // `keepAlive` is held while the entry stands.
    void add(int cmd, const pf::Fn& handler, std::shared_ptr<void> keepAlive = nullptr);
    void remove(int cmd, const pf::Fn& handler);
    // Entries standing for the number, blanked ones not counted.
    std::size_t count(int cmd) const;
    // The entries die after the table is empty: their keep-alives may run
    // code (a command object's teardown) that looks at the table.
    void clear() {
        auto lists = std::move(lists_);
        lists_.clear();
    }

    // Calls the number's handlers with the body. An entry whose keep-alive
    // `skip` accepts is passed over; `stop` is asked after each call. False
    // when no handler stood for the number.
    bool dispatch(int cmd, const pf::Value& body, const std::function<bool(const void* keep)>& skip,
                  const std::function<bool()>& stop);

private:
    struct Entry {
        pf::Fn fn;
        std::shared_ptr<void> keep;
        bool blank = false;
    };
    struct List {
        std::vector<Entry> entries;
        int dispatching = 0;
    };

    void compact(int cmd, const std::shared_ptr<List>& list);

    std::map<int, std::shared_ptr<List>> lists_;
};
