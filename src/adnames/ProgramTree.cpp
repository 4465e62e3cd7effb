/*
 * Turns a sorted list of rows into a three-level tree kept in one flat list, whose nodes refer to
 * each other by index, and steps through it in either direction. Build appends a parent before its
 * children, so the indexes rise in the same order that Next follows.
 */
#include "adnames/ProgramTree.h"

// Each row is compared only with the one before it, so rows must come grouped by CateID, then
// ADID; a category that returned later would get a second node with the same key. Rows (1,A),
// (1,A), (1,B) give cate1 at 0, cate1_A at 1, its programs at 2 and 3, cate1_B at 4 and its
// program at 5.
ProgramTree ProgramTree::Build(const QList<ProgramRow>& rows) {
    ProgramTree tree;
    QString categoryKey;
    int category = -1;
    // Optional, not an empty text: an advertiser whose ADID is empty still gets its node.
    std::optional<QString> advertiserId;
    int advertiser = -1;
    for (const ProgramRow& row : rows) {
        const QString key = QStringLiteral("cate") + QString::number(row.CateID);
        if (category < 0 || key != categoryKey) {
            categoryKey = key;
            category = tree.Add(-1, Kind::Category, key, row.CateName);
            // Without this, an ADID that ends one category and starts the next would keep its
            // programs under the old category.
            advertiserId.reset();
        }
        if (!advertiserId || *advertiserId != row.ADID) {
            advertiserId = row.ADID;
            advertiser = tree.Add(category, Kind::Advertiser, categoryKey + u'_' + row.ADID, row.ADName);
        }
        tree.Add(advertiser, Kind::Program, row.ProID, row.ProName);
    }
    return tree;
}

void ProgramTree::SetText(int node, const QString& text) {
    if (node >= 0 && node < Items.size())
        Items[node].Text = text;
}

int ProgramTree::Add(int parent, Kind what, const QString& key, const QString& text) {
    const int index = static_cast<int>(Items.size());
    Items.append(Node{what, key, text, parent, {}});
    if (parent < 0)
        Roots.append(index);
    else
        Items[parent].Children.append(index);
    return index;
}

std::optional<int> ProgramTree::FindKey(const QString& key) const {
    for (int i = 0; i < Items.size(); ++i) {
        if (Items.at(i).Key == key)
            return i;
    }
    return std::nullopt;
}

const QList<int>& ProgramTree::Siblings(int node) const {
    const int parent = Items.at(node).Parent;
    return parent < 0 ? Roots : Items.at(parent).Children;
}

int ProgramTree::LastDescendant(int node) const {
    while (!Items.at(node).Children.isEmpty())
        node = Items.at(node).Children.last();
    return node;
}

std::optional<int> ProgramTree::Next(std::optional<int> from) const {
    if (!from)
        return Roots.isEmpty() ? std::nullopt : std::optional<int>(Roots.first());
    if (!Items.at(*from).Children.isEmpty())
        return Items.at(*from).Children.first();
    // A node without children climbs until it or an ancestor has a later sibling: in Build's
    // example, 3 climbs to 1 and gives 4. Past a last root, node becomes -1.
    for (int node = *from; node >= 0; node = Items.at(node).Parent) {
        const QList<int>& siblings = Siblings(node);
        const qsizetype position = siblings.indexOf(node);
        if (position + 1 < siblings.size())
            return siblings.at(position + 1);
    }
    return std::nullopt;
}

std::optional<int> ProgramTree::Previous(std::optional<int> from) const {
    if (!from)
        return Roots.isEmpty() ? std::nullopt : std::optional<int>(LastDescendant(Roots.last()));
    const QList<int>& siblings = Siblings(*from);
    const qsizetype position = siblings.indexOf(*from);
    // The sibling's whole subtree lies in between, so its last descendant comes first: from 4,
    // sibling 1 gives 3.
    if (position > 0)
        return LastDescendant(siblings.at(position - 1));
    const int parent = Items.at(*from).Parent;
    return parent < 0 ? std::nullopt : std::optional<int>(parent);
}
