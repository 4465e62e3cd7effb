#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

// The description files of programs that left the store (an undo). Removing a file costs a
// long while on a file system that discards the blocks of each file it frees (a third of a
// millisecond here), so the files are first moved out of data/ at once, into a folder beside it
// (data-moving-XXXXXX, renamed data-removed-XXXXXX when complete), which a process of its own then
// deletes where nobody waits. When the advertiser folders to move are more than those that stay,
// data/ itself moves and the staying ones move back.
//
// A run killed midway leaves a data-moving-… folder: Recover moves back into data/ whatever it holds
// that data/ lacks (a file of a removed program left in data/ is harmless: no row refers to it, and
// the next import of that program writes it again), then has the leftovers deleted.
namespace DescriptionFileRemoval {

// programs: (ADID, ProID) of each program taken out; goneAdvertisers: the advertisers that left
// the store with them, whose whole folders go. Returns the reasons for the files that could not
// be moved, in no set order. Begins with Recover.
QStringList Run(const QString& programFolder, const QList<std::pair<QString, QString>>& programs,
                const QSet<QString>& goneAdvertisers);

// Puts back what a killed run left midway and has every finished leftover deleted.
void Recover(const QString& programFolder);

} // namespace DescriptionFileRemoval
