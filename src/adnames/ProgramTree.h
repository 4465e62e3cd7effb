#pragma once

#include "adnames/ProgramRecords.h"

#include <QList>
#include <QString>
#include <optional>

// The programs grouped by category and then by advertiser, as the window's tree shows them.
// Node indexes follow the order of the fully opened tree.
class ProgramTree {
public:
    enum class Kind { Category, Advertiser, Program };

    struct Node {
        Kind What;
        QString Key; // "cate<CateID>", "cate<CateID>_<ADID>" or the ProID
        QString Text;
        int Parent = -1;
        QList<int> Children;
    };

    static ProgramTree Build(const QList<ProgramRow>& rows);

    const QList<Node>& Nodes() const { return Items; }
    bool IsEmpty() const { return Items.isEmpty(); }
    QList<int> TopLevel() const { return Roots; }
    std::optional<int> FindKey(const QString& key) const;
    // A renamed program's node, so that the tree and its search read the new name.
    void SetText(int node, const QString& text);

    // The node after or before the given one in the order of the fully opened tree.
    // From no node, Next gives the first node and Previous the last one.
    std::optional<int> Next(std::optional<int> from) const;
    std::optional<int> Previous(std::optional<int> from) const;

private:
    int Add(int parent, Kind what, const QString& key, const QString& text);
    const QList<int>& Siblings(int node) const;
    int LastDescendant(int node) const;

    QList<Node> Items;
    QList<int> Roots;
};
