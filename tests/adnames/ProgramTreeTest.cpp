/*
 * Checks how program rows become a tree, how the tree is walked in both directions, and how a
 * search moves through it. Most tests share one sample tree, read from a temporary store, and
 * address its nodes by their position in the node list or by key. The search tests rest on the
 * walking order that the tests before them pin down.
 */
#include "adnames/ProgramTree.h"
#include "ProgramFixture.h"
#include "adnames/ProgramSearch.h"
#include "adnames/SearchTerms.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

using Kind = ProgramTree::Kind;

// The folder is declared before the store and so outlives it. Both are gone when the caller uses
// the tree, which therefore has to hold its own data.
ProgramTree SampleTree() {
    TempProgramFolder home;
    auto store = home.OpenStore();
    ProgramFixture::AddSample(*store);
    return ProgramTree::Build(ProgramRecords::ReadAll(*store));
}

// Turns positions into keys, so that a failed comparison shows which nodes were visited.
QStringList Keys(const ProgramTree& tree, const std::vector<int>& nodes) {
    QStringList keys;
    for (const int node : nodes)
        keys.append(tree.Nodes().at(node).Key);
    return keys;
}

} // namespace

TEST(ProgramTree, GroupsProgramsByCategoryThenAdvertiser) {
    const ProgramTree tree = SampleTree();
    struct Expected {
        Kind What;
        QString Key;
        QString Text;
        // The position of the parent in the node list, or -1 for a category at the top.
        int Parent;
    };
    // Advertiser A001 has programs in both categories and gets a node under each; the category in
    // the key keeps cate1_A001 and cate2_A001 apart.
    const std::vector<Expected> expected{
        {Kind::Category, QStringLiteral("cate1"), QStringLiteral("カード"), -1},
        {Kind::Advertiser, QStringLiteral("cate1_A001"), QStringLiteral("アドA"), 0},
        {Kind::Program, QStringLiteral("P1"), QStringLiteral("旅行カード ABC"), 1},
        {Kind::Program, QStringLiteral("P2"), QStringLiteral("旅行ツアー"), 1},
        {Kind::Advertiser, QStringLiteral("cate1_A002"), QStringLiteral("アドB"), 0},
        {Kind::Program, QStringLiteral("P3"), QStringLiteral("クレジットカード"), 4},
        {Kind::Category, QStringLiteral("cate2"), QStringLiteral("旅行"), -1},
        {Kind::Advertiser, QStringLiteral("cate2_A001"), QStringLiteral("アドA"), 6},
        {Kind::Program, QStringLiteral("P4"), QStringLiteral("2005年 春のセール"), 7},
        {Kind::Advertiser, QStringLiteral("cate2_A003"), QStringLiteral("アドC"), 6},
        {Kind::Program, QStringLiteral("P5"), QStringLiteral("カード旅行保険"), 9},
    };
    // Stops the test here on a wrong size, as the loop below indexes the nodes by the expected
    // count.
    ASSERT_EQ(tree.Nodes().size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ProgramTree::Node& node = tree.Nodes().at(static_cast<qsizetype>(i));
        EXPECT_EQ(node.What, expected[i].What) << i;
        EXPECT_EQ(node.Key, expected[i].Key) << i;
        EXPECT_EQ(node.Text, expected[i].Text) << i;
        EXPECT_EQ(node.Parent, expected[i].Parent) << i;
    }
    EXPECT_EQ(tree.TopLevel(), (QList<int>{0, 6}));
    EXPECT_EQ(tree.Nodes().at(1).Children, (QList<int>{2, 3}));
}

TEST(ProgramTree, KeepsProgramsWithoutACategoryOrAdvertiserIdUnderNodesOfTheirOwn) {
    ProgramRow row;
    row.ProID = QStringLiteral("X1");
    // The ID goes into the key as it is: -1 gives "cate-1", and the empty advertiser ID leaves
    // "cate-1_" with nothing after the underscore.
    row.CateID = -1;
    row.ADID = QString();
    const ProgramTree tree = ProgramTree::Build({row});
    ASSERT_EQ(tree.Nodes().size(), 3);
    EXPECT_EQ(tree.Nodes().at(0).Key, QStringLiteral("cate-1"));
    EXPECT_EQ(tree.Nodes().at(1).Key, QStringLiteral("cate-1_"));
    EXPECT_EQ(tree.Nodes().at(2).Parent, 1);
}

TEST(ProgramTree, WalksInTheOrderOfTheFullyOpenedTreeWithoutWrapping) {
    const ProgramTree tree = SampleTree();
    std::vector<int> down;
    // No node as the start means before the first one; the walk ends when Next gives no value.
    for (auto node = tree.Next(std::nullopt); node; node = tree.Next(node))
        down.push_back(*node);
    // A parent stands directly before its children in the list, so walking down the opened tree
    // visits the positions in rising order.
    EXPECT_EQ(down, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    std::vector<int> up;
    for (auto node = tree.Previous(std::nullopt); node; node = tree.Previous(node))
        up.push_back(*node);
    EXPECT_EQ(up, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));

    // Upward from the first advertiser of the second category: its category, then the first
    // category's last advertiser from its last program up, then that advertiser, and so on.
    std::vector<int> fromSecondCategory;
    for (auto node = tree.Previous(7); node; node = tree.Previous(node))
        fromSecondCategory.push_back(*node);
    // Position 7 itself is missing: the walk begins with the node before its start.
    EXPECT_EQ(Keys(tree, fromSecondCategory),
              (QStringList{"cate2", "P3", "cate1_A002", "P2", "P1", "cate1_A001", "cate1"}));

    EXPECT_FALSE(tree.Next(10));
    EXPECT_FALSE(tree.Previous(0));
    const ProgramTree empty = ProgramTree::Build({});
    EXPECT_FALSE(empty.Next(std::nullopt));
    EXPECT_FALSE(empty.Previous(std::nullopt));
}

TEST(ProgramSearch, FindsTheNextMatchingNodeInEitherDirection) {
    using ProgramSearch::Combine;
    using ProgramSearch::Direction;
    const ProgramTree tree = SampleTree();
    struct Case {
        const char* Start; // a key, or nullptr for no selected node
        QString Typed;
        Combine How;
        Direction Way;
        const char* Found; // a key, or nullptr for nothing found
    };
    // With all terms, the search down from P1 passes P2 and P3, which hold one term each, and
    // stops at P5, which holds both. With any term, P2 is enough. Upward from cate2_A001, "アド"
    // fits the start's own text, but the result is cate1_A002, since the start is skipped. "ABC"
    // is lower-cased when split and still has to find the capitals in P1.
    const Case cases[] = {
        {nullptr, QStringLiteral("旅行　カード"), Combine::AllTerms, Direction::Down, "P1"},
        {"P1", QStringLiteral("旅行　カード"), Combine::AllTerms, Direction::Down,
         "P5"}, // the start is not tested
        {"P5", QStringLiteral("旅行　カード"), Combine::AllTerms, Direction::Up, "P1"},
        {nullptr, QStringLiteral("旅行　カード"), Combine::AnyTerm, Direction::Down, "cate1"},
        {"cate1", QStringLiteral("旅行　カード"), Combine::AnyTerm, Direction::Down, "P1"},
        {"P1", QStringLiteral("旅行 カード"), Combine::AnyTerm, Direction::Down, "P2"},
        {nullptr, QStringLiteral("ABC"), Combine::AllTerms, Direction::Down, "P1"},
        {nullptr, QStringLiteral("200#"), Combine::AllTerms, Direction::Down, "P4"},
        {nullptr, QStringLiteral("カード"), Combine::AllTerms, Direction::Up,
         "P5"}, // from after the last node
        {"cate2_A001", QStringLiteral("カード"), Combine::AllTerms, Direction::Up, "P3"},
        {"cate2_A001", QStringLiteral("アド"), Combine::AllTerms, Direction::Up, "cate1_A002"},
        {"P5", QStringLiteral("カード"), Combine::AllTerms, Direction::Down, nullptr},
        {"cate1", QStringLiteral("カード"), Combine::AllTerms, Direction::Up, nullptr},
        {"P3", QStringLiteral("存在しない"), Combine::AnyTerm, Direction::Down, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<int> start = c.Start ? tree.FindKey(QString::fromLatin1(c.Start)) : std::nullopt;
        // A mistyped key would look like no selected node and quietly search from an end of the
        // tree, so it stops the test.
        ASSERT_EQ(start.has_value(), c.Start != nullptr);
        const std::optional<int> found =
            ProgramSearch::Find(tree, start, SearchTerms::Split(c.Typed), c.How, c.Way);
        // Nothing found gives an empty key, which equals the string made from a null Found.
        const QString foundKey = found ? tree.Nodes().at(*found).Key : QString();
        EXPECT_EQ(foundKey, QString::fromLatin1(c.Found))
            << c.Typed.toStdString() << " from " << (c.Start ? c.Start : "-");
    }
    EXPECT_FALSE(ProgramSearch::Find(ProgramTree::Build({}), std::nullopt, {QStringLiteral("a")},
                                     Combine::AllTerms, Direction::Down));
}
