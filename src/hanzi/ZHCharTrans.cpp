// ZHCharTrans: the two text conversions and the two container walks.
#include "hanzi/ZHCharTrans.h"

#include <vector>

#include "hanzi/Utf8.h"

std::string ZHCharTrans::CNToTW(std::string_view chat) { return convert(chat, index().toTW); }

std::string ZHCharTrans::TWToCN(std::string_view chat) { return convert(chat, index().toCN); }

void ZHCharTrans::CNToTWForContainer(hanzi::DisplayNode* Container, bool isDeep) {
    walk(Container, isDeep, &CNToTW);
}

void ZHCharTrans::TWToCNForContainer(hanzi::DisplayNode* Container, bool isDeep) {
    walk(Container, isDeep, &TWToCN);
}

const ZHCharTrans::Index& ZHCharTrans::index() {
    // Filled in place: the index is too large to build on the stack and copy.
    static Index built;
    static const bool filled = [] {
        for (std::size_t i = 0; i < pairCount; ++i) {
            char16_t& toTW = built.toTW[CN[i] - firstIdeograph];
            if (toTW == 0) toTW = TW[i];
            char16_t& toCN = built.toCN[TW[i] - firstIdeograph];
            if (toCN == 0) toCN = CN[i];
        }
        return true;
    }();
    static_cast<void>(filled);
    return built;
}

std::string ZHCharTrans::convert(std::string_view chat, const Partners& partners) {
    std::string out;
    out.reserve(chat.size());
    for (std::size_t pos = 0; pos < chat.size();) {
        const hanzi::Utf8::Step step = hanzi::Utf8::next(chat, pos);
        char16_t partner = 0;
        if (step.valid && step.codePoint >= firstIdeograph && step.codePoint <= lastIdeograph)
            partner = partners[step.codePoint - firstIdeograph];
        if (partner != 0)
            hanzi::Utf8::appendBasic(out, partner);
        else
            out.append(chat.substr(pos, step.length));
        pos += step.length;
    }
    return out;
}

void ZHCharTrans::walk(hanzi::DisplayNode* container, bool isDeep, std::string (*convert)(std::string_view)) {
    if (container == nullptr) return;
    // An explicit stack in place of recursion, so that a deep tree cannot
    // exhaust the call stack. Each frame is a container and the index of its
    // next child; the child count is read again before every step, as the
    // fields being set may change the tree.
    struct Frame {
        hanzi::DisplayNode* node;
        std::size_t next;
    };
    std::vector<Frame> stack{{container, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.node->numChildren()) {
            stack.pop_back();
            continue;
        }
        hanzi::DisplayNode* child = frame.node->getChildAt(frame.next++);
        if (child == nullptr) continue;
        if (child->isTextField()) {
            child->setText(convert(child->text()));
        } else if (isDeep && child->isContainer()) {
            stack.push_back({child, 0});
        }
    }
}
