// The container walks over nested text fields of a small display tree.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "hanzi/DisplayNode.h"
#include "hanzi/ZHCharTrans.h"

namespace {

// A display tree of text fields, containers and other objects. The nodes
// live in the tree's pool; children are plain pointers into it.
class Node : public hanzi::DisplayNode {
public:
    // TextFieldContainer answers yes to both kind queries, which shows what the walk does with a
    // node that could be either converted or entered.
    enum class Kind { TextField, Container, Other, TextFieldContainer };

    // The log may be null, in which case setText records nothing there. Nodes made by a Tree share
    // one log, so its entries give the order of sets across the whole tree.
    Node(Kind kind, std::string text, std::vector<std::string>* log)
        : kind_(kind), text_(std::move(text)), log_(log) {}

    bool isTextField() const override { return kind_ == Kind::TextField || kind_ == Kind::TextFieldContainer; }
    bool isContainer() const override { return kind_ == Kind::Container || kind_ == Kind::TextFieldContainer; }
    std::size_t numChildren() const override { return children.size(); }
    DisplayNode* getChildAt(std::size_t index) override {
        return index < children.size() ? children[index] : nullptr;
    }
    std::string text() const override { return text_; }
    // The hook runs last, after the text is stored, counted and logged, so anything it adds to the
    // tree is logged after this entry. The counter goes up for each call, even when the new text
    // equals the old.
    void setText(std::string_view text) override {
        text_ = std::string(text);
        ++sets;
        if (log_) log_->push_back(text_);
        if (onSet) onSet();
    }

    // These links own nothing, so destroying a deep tree does not recurse from parent to child.
    std::vector<Node*> children;
    int sets = 0;
    std::function<void()> onSet;

private:
    Kind kind_;
    std::string text_;
    std::vector<std::string>* log_;
};

class Tree {
public:
    // A null parent makes a root. Nodes keep the address of this tree's log, so a Tree has to stay
    // where it was built.
    Node* add(Node* parent, Node::Kind kind, std::string text = {}) {
        Node* n = &pool_.emplace_back(kind, std::move(text), &log);
        if (parent) parent->children.push_back(n);
        return n;
    }
    Node* field(Node* parent, std::string text) { return add(parent, Node::Kind::TextField, std::move(text)); }
    Node* container(Node* parent) { return add(parent, Node::Kind::Container); }

    std::vector<std::string> log;

private:
    // A deque leaves existing elements in place when it grows at the end. The plain pointers in
    // children and in the tests depend on that; a vector could move the nodes and leave them
    // dangling.
    std::deque<Node> pool_;
};

TEST(ContainerWalk, nullOrEmptyContainersChangeNothing) {
    // Neither null call has an expectation of its own: returning without a crash, in deep or
    // shallow mode, is the result.
    ZHCharTrans::CNToTWForContainer(nullptr, true);
    ZHCharTrans::TWToCNForContainer(nullptr, false);
    Tree tree;
    Node* root = tree.container(nullptr);
    ZHCharTrans::CNToTWForContainer(root, true);
    EXPECT_TRUE(tree.log.empty());
}

TEST(ContainerWalk, shallowWalkSetsDirectTextFieldsOnly) {
    Tree tree;
    Node* root = tree.container(nullptr);
    Node* first = tree.field(root, "爱国");
    Node* empty = tree.field(root, "");
    Node* latin = tree.field(root, "abc");
    Node* inner = tree.container(root);
    Node* nested = tree.field(inner, "国");
    // The text is convertible on purpose. If the walk set nodes that are not fields, this one
    // would add a fourth entry to the log.
    tree.add(root, Node::Kind::Other, "国");

    ZHCharTrans::CNToTWForContainer(root, false);
    EXPECT_EQ(first->text(), "愛國");
    // Every field met is set, also where nothing changes.
    EXPECT_EQ(empty->sets, 1);
    EXPECT_EQ(latin->sets, 1);
    EXPECT_EQ(latin->text(), "abc");
    EXPECT_EQ(nested->sets, 0);
    EXPECT_EQ(nested->text(), "国");
    EXPECT_EQ(tree.log, (std::vector<std::string>{"愛國", "", "abc"}));
}

TEST(ContainerWalk, deepWalkConvertsEveryDepthInChildOrder) {
    Tree tree;
    // The digit in each text is its expected place in the walk. Container a is finished, including
    // b inside it, before the root's next field 愛5, so a walk that put containers off until later
    // would log 5 before 2.
    Node* root = tree.container(nullptr);
    tree.field(root, "愛1");
    Node* a = tree.container(root);
    tree.field(a, "國2");
    Node* b = tree.container(a);
    tree.field(b, "愛3");
    tree.field(a, "國4");
    tree.field(root, "愛5");
    // A text field that is also a container is converted, never walked into.
    Node* both = tree.add(root, Node::Kind::TextFieldContainer, "國6");
    Node* hidden = tree.field(both, "愛");

    ZHCharTrans::TWToCNForContainer(root, true);
    EXPECT_EQ(tree.log, (std::vector<std::string>{"爱1", "国2", "爱3", "国4", "爱5", "国6"}));
    EXPECT_EQ(hidden->sets, 0);
}

TEST(ContainerWalk, childCountIsReadBeforeEveryStep) {
    Tree tree;
    Node* root = tree.container(nullptr);
    Node* first = tree.field(root, "爱");
    // The hook adds a second field while the walk is handling the first. A walk that read the
    // child count once at the start would stop after one child and log only 愛.
    first->onSet = [&] {
        if (root->children.size() == 1) tree.field(root, "国");
    };
    ZHCharTrans::CNToTWForContainer(root, false);
    EXPECT_EQ(tree.log, (std::vector<std::string>{"愛", "國"}));
}

TEST(ContainerWalk, veryDeepTreesDoNotExhaustTheStack) {
    Tree tree;
    Node* root = tree.container(nullptr);
    Node* at = root;
    // At even 100 bytes a call, recursion through 200000 levels would take 20 MB of stack, more
    // than the usual default. The walk must therefore keep its pending containers elsewhere.
    for (int depth = 0; depth < 200000; ++depth) at = tree.container(at);
    Node* leaf = tree.field(at, "国");
    ZHCharTrans::CNToTWForContainer(root, true);
    EXPECT_EQ(leaf->text(), "國");
}

}  // namespace
