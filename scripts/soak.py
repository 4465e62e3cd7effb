#!/usr/bin/env python3
"""Days of use through perukion-cli, with kill -9 at random moments.

Generated A8 daily reports (new, ending and renamed programs, year ends, gaps, an older report
forced in) are imported day by day, with random undos, other services' imports, exports,
compactions and the one-time switch between them. Now and then a step is killed with SIGKILL at a
random moment: the store must then open, pass integrity_check and equal the state before or after
the step (the step is then run again or taken as done). At the end the views must equal those of a
store built from the same steps without kills. Prints the bytes per record and the time per import
of each year.

Usage: scripts/soak.py [--days N] [--programs P] [--kills K] [--seed S]
(CI: a year of 50 programs; the decade by hand: --days 3650 --programs 1000).
"""

import argparse
import datetime
import fcntl
import hashlib
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

HEADER = ('"広告主ID","広告主名","カテゴリ","プログラムID","プログラム名","URL","開始日","終了日",'
          '"プログラム説明文","契約日","今月の報酬額","先月の報酬額","前々月までの報酬額","昨日売上速報",'
          '"未確定速報","昨日売上数","昨日リード数","昨日クリック数","昨日インプレッション数","クリック率(%)","状態"')
CATEGORIES = ["ショッピング", "金融・保険", "旅行", "美容・健康", "エンタメ"]
DESIGNED = ["TYMMaster", "TADMaster", "TCategoryMaster", "TProgramMaster", "TActionMaster", "TRewardMaster",
            "TServiceResult", "TServiceMonthSum"]
VIEWS = [["view", "periods"], ["view", "months"], ["view", "programs"], ["view", "services"]]


def quoted(cells):
    return ",".join('"' + str(c).replace('"', '""') + '"' for c in cells)


class Program:
    def __init__(self, index, start_day, end_day):
        self.index = index
        self.pro_id = "k%06d" % index
        self.ad_id = "s%05d" % (index % 37)
        self.start_day = start_day
        self.end_day = end_day  # None: runs on


def report_text(day, date, programs, rng):
    """The day's report: every program running that day, its month's figures growing."""
    lines = [HEADER]
    for p in programs:
        if day < p.start_day or (p.end_day is not None and day > p.end_day + 20):
            continue
        start = (BASE + datetime.timedelta(days=p.start_day)).strftime("%Y/%m/%d")
        end = "" if p.end_day is None else (BASE + datetime.timedelta(days=p.end_day)).strftime("%Y/%m/%d")
        month = date.day * (p.index % 7 + 1) * 10
        state = "提携解除" if p.end_day is not None and day > p.end_day else "契約中"
        lines.append(quoted([p.ad_id, "広告主%d" % (p.index % 37), CATEGORIES[p.index % len(CATEGORIES)],
                             p.pro_id, "プログラム%d" % p.index, "https://example.com/%s" % p.pro_id, start, end,
                             "説明%d<br>二行目" % p.index, start, month, month * 3, month * 9,
                             rng.randint(0, 500), rng.randint(0, 900), rng.randint(0, 3), rng.randint(0, 2),
                             rng.randint(0, 80), rng.randint(0, 900), "1.25", state]))
    return ("\r\n".join(lines) + "\r\n").encode("cp932")


def service_text(day, rng):
    rows = ["日付,広告名,報酬"]
    date = BASE + datetime.timedelta(days=day)
    for n in range(rng.randint(1, 6)):
        rows.append("%s,商品%d,%d" % (date.strftime("%Y/%m/%d"), rng.randint(0, 30), rng.randint(1, 5000)))
    return ("\n".join(rows) + "\n").encode("utf-8")


BASE = datetime.date(2005, 1, 1)


def contents(store):
    """The store's rows that the steps change, as one digest."""
    db = sqlite3.connect("file:%s?mode=ro" % store, uri=True)
    digest = hashlib.sha256()
    for table in DESIGNED + ["TImportLog"]:
        columns = "ImportID, Service, Undone" if table == "TImportLog" else "*"
        for row in db.execute("SELECT %s FROM %s ORDER BY 1, 2" % (columns, table)):
            digest.update(repr(row).encode())
    db.close()
    return digest.hexdigest()


def integrity(store):
    db = sqlite3.connect(store)
    result = db.execute("PRAGMA integrity_check").fetchone()[0]
    db.close()
    return result


class Runner:
    def __init__(self, cli, home, work):
        self.cli = cli
        self.home = home
        self.work = work

    def command(self, step):
        kind = step[0]
        if kind == "import":
            _, date, path, force = step
            return [self.cli, "--home", self.home, "import"] + (["--force"] if force else []) + \
                ["--date", date, path]
        if kind == "undo":
            return [self.cli, "--home", self.home, "undo", "--yes"]
        if kind == "other":
            return [self.cli, "--home", self.home, "import-other", "janet", step[1]]
        if kind == "export":
            return [self.cli, "--home", self.home, "view", "months", "--format", "csv", "--out",
                    os.path.join(self.work, "export.csv")]
        if kind == "rename":
            return [self.cli, "--home", self.home, "rename", step[1], step[2]]
        if kind == "compact":
            return ["sqlite3", os.path.join(self.home, "afdata.mdb"), "PRAGMA incremental_vacuum(256);"]
        if kind == "backup":
            return [self.cli, "--home", self.home, "backup"]
        if kind == "switch":
            return ["sqlite3", os.path.join(self.home, "afdata.mdb"),
                    "PRAGMA auto_vacuum = INCREMENTAL; VACUUM;"]
        raise ValueError(kind)

    def run(self, step):
        started = time.monotonic()
        done = subprocess.run(self.command(step), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return done.returncode, time.monotonic() - started, done.stderr.decode("utf-8", "replace")

    def run_killed(self, step, after_s):
        process = subprocess.Popen(self.command(step), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(after_s)
        try:
            process.send_signal(signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


def plan(days, programs_count, seed):
    """The steps of the run, the same for the run with kills and the one without."""
    rng = random.Random(seed)
    programs = []
    for i in range(programs_count):
        start = 0 if i < programs_count * 0.6 else rng.randint(1, max(1, days - 1))
        end = rng.randint(start + 30, start + 400) if rng.random() < 0.2 else None
        programs.append(Program(i, start, end))
    steps = []
    day = 0
    while day < days:
        date = BASE + datetime.timedelta(days=day)
        text = report_text(day, date, programs, random.Random(seed * 100003 + day))
        steps.append(("report", day, date.strftime("%Y/%m/%d"), text))
        r = rng.random()
        if r < 0.06:
            steps.append(("undo",))
        elif r < 0.10:
            steps.append(("other", day))
        elif r < 0.13:
            steps.append(("export",))
        elif r < 0.15:
            steps.append(("rename", programs[rng.randrange(programs_count)].pro_id, "新しい名前%d" % day))
        elif r < 0.17:
            steps.append(("compact",))
        elif r < 0.18 and day > 3:
            # An older report forced in.
            older = BASE + datetime.timedelta(days=day - 3)
            steps.append(("older", day - 3, older.strftime("%Y/%m/%d"),
                          report_text(day - 3, older, programs, random.Random(seed * 100003 + day - 3))))
        day += 1 if rng.random() > 0.05 else rng.randint(2, 5)  # a gap now and then
    return steps


def materialise(step, work, index):
    """The step as the runner takes it, with its file written."""
    kind = step[0]
    if kind in ("report", "older"):
        path = os.path.join(work, "report-%06d.csv" % index)
        with open(path, "wb") as file:
            file.write(step[3])
        return ("import", step[2], path, kind == "older"), step[1]
    if kind == "other":
        path = os.path.join(work, "other-%06d.csv" % index)
        with open(path, "wb") as file:
            file.write(service_text(step[1], random.Random(index)))
        return ("other", path), None
    return step, None


def build(cli, home, work, steps, kills, rng, figures):
    runner = Runner(cli, home, work)
    subprocess.run([cli, "--home", home, "init"], check=True, stdout=subprocess.DEVNULL)
    # The store as an earlier release left it, for the one-time switch.
    subprocess.run(["sqlite3", os.path.join(home, "afdata.mdb"), "PRAGMA auto_vacuum = NONE; VACUUM;"],
                   check=True, stdout=subprocess.DEVNULL)
    sample = os.path.join(work, "mapping.csv")
    with open(sample, "wb") as file:
        file.write(service_text(0, random.Random(0)))
    subprocess.run([cli, "--home", home, "mapping", "janet", sample, "--date", "日付", "--name", "広告名",
                    "--reward", "報酬"], check=True, stdout=subprocess.DEVNULL)
    store = os.path.join(home, "afdata.mdb")
    all_steps = [("switch",)] + steps
    kill_at = set(rng.sample(range(len(all_steps)), min(kills, len(all_steps)))) if kills else set()
    kill_at.add(0) if kills else None
    seen = {"before": 0, "after": 0, "refused": 0}
    durations = {}
    year_start = {}
    for index, planned in enumerate(all_steps):
        step, day = materialise(planned, work, index)
        if figures is not None and day is not None and day // 365 not in year_start:
            year_start[day // 365] = checkpointed_size(store)
        if index in kill_at and step[0] != "export":
            before = contents(store)
            # Some kills fall into the day's backup, made in the background after the day's first
            # change: here the tool's own backup command, with no copy of the day yet.
            if rng.random() < 0.3:
                wait_for_backups(home)
                shutil.rmtree(os.path.join(home, "backups"), ignore_errors=True)
                runner.run_killed(("backup",), rng.uniform(0.0, 1.1 * durations.get("backup", 0.2)))
                half = half_backups(home)
                if half:
                    sys.exit("step %d: a killed backup left a copy that is not whole: %s" % (index, half))
                if contents(store) != before:
                    sys.exit("step %d: a killed backup changed the store" % index)
                # The day's copy, whole this time.
                durations["backup"] = runner.run(("backup",))[1]
            # Anywhere within the time such a step takes, and a little after.
            runner.run_killed(step, rng.uniform(0.0, 1.1 * durations.get(step[0], 0.05)))
            result = integrity(store)
            if result != "ok":
                sys.exit("step %d %s killed: integrity_check says %s" % (index, step[0], result))
            if subprocess.run([cli, "--home", home, "imports"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode != 0:
                sys.exit("step %d %s killed: the store does not open" % (index, step[0]))
            now = contents(store)
            if now != before:
                seen["after"] += 1
                continue
            seen["before"] += 1
        code, seconds, err = runner.run(step)
        durations[step[0]] = seconds
        if code != 0:
            seen["refused"] += 1
        if step[0] == "import" and code == 0 and figures is not None:
            with open(step[2], "rb") as file:
                records = file.read().count(b"\r\n") - 1
            entry = figures.setdefault(day // 365, [0, 0, 0.0, 0])
            entry[0] += records
            entry[2] += seconds
            entry[3] += 1
        # A decade of reports would fill the memory the work folder lives in.
        if step[0] in ("import", "other"):
            os.remove(step[-2] if step[0] == "import" else step[1])
    if figures is not None:
        year_start[max(year_start) + 1] = checkpointed_size(store)
        for year, entry in figures.items():
            entry[1] = year_start[year + 1] - year_start[year] if year + 1 in year_start else 0
    return seen


def wait_for_backups(home):
    """Until no copy is being made in the background (it holds backups/backup.lock)."""
    path = os.path.join(home, "backups", "backup.lock")
    if not os.path.exists(path):
        return
    with open(path, "r+b") as lock:
        fcntl.lockf(lock, fcntl.LOCK_EX)


def half_backups(home):
    """The named copies in backups/ that do not pass quick_check: none may exist."""
    folder = os.path.join(home, "backups")
    half = []
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if name.startswith("afdata-") and name.endswith(".mdb"):
            db = sqlite3.connect("file:%s?mode=ro" % os.path.join(folder, name), uri=True)
            try:
                if db.execute("PRAGMA quick_check").fetchone()[0] != "ok":
                    half.append(name)
            except sqlite3.DatabaseError:
                half.append(name)
            db.close()
    return half


def checkpointed_size(store):
    db = sqlite3.connect(store)
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.close()
    return os.path.getsize(store)


def views(cli, home):
    return [subprocess.run([cli, "--home", home] + view, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL).stdout for view in VIEWS]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--days", type=int, default=365)
    parser.add_argument("--programs", type=int, default=50)
    parser.add_argument("--kills", type=int, default=25)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--cli", default=os.path.join(os.path.dirname(__file__), "..",
                                                      os.environ.get("BUILD", "build"), "bin", "perukion-cli"))
    options = parser.parse_args()
    cli = os.path.abspath(options.cli)
    if not os.access(cli, os.X_OK):
        sys.exit("no %s: build first" % cli)
    if not shutil.which("sqlite3"):
        sys.exit("sqlite3 is missing (scripts/install-deps.sh)")
    base = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    work = tempfile.mkdtemp(prefix="perukion-soak-", dir=base)
    try:
        os.chmod(work, 0o700)
        steps = plan(options.days, options.programs, options.seed)
        started = time.monotonic()
        figures = {}
        os.makedirs(os.path.join(work, "k"))
        os.makedirs(os.path.join(work, "r"))
        killed = build(cli, os.path.join(work, "killed") + "/", os.path.join(work, "k"), steps, options.kills,
                       random.Random(options.seed), figures)
        build(cli, os.path.join(work, "reference") + "/", os.path.join(work, "r"), steps, 0, random.Random(0), None)
        for home in ("killed", "reference"):
            wait_for_backups(os.path.join(work, home))
        if views(cli, os.path.join(work, "killed") + "/") != views(cli, os.path.join(work, "reference") + "/"):
            sys.exit("the views of the store built with kills differ from those built without")
        db = sqlite3.connect(os.path.join(work, "killed", "afdata.mdb"))
        kept, undone = db.execute("SELECT SUM(Undone = 0), SUM(Undone) FROM TImportLog").fetchone()
        db.close()
        print("%d steps over %d days of %d programs (%d refused as planned), %d kills (%d as before, %d as "
              "after); %d imports kept, %d undone; %.1f s" %
              (len(steps), options.days, options.programs, killed["refused"], killed["before"] + killed["after"],
               killed["before"], killed["after"], kept, undone, time.monotonic() - started))
        per_year = []
        for year in sorted(figures):
            records, grown, seconds, imports = figures[year]
            per_year.append((grown / max(records, 1), 1000 * seconds / max(imports, 1),
                             1e6 * seconds / max(records, 1)))
            print("year %d: %d imports of %.0f records on average, %.1f bytes per record, %.1f ms per import, "
                  "%.1f ms per 1,000 records" %
                  (year + 1, imports, records / max(imports, 1), per_year[-1][0], per_year[-1][1],
                   per_year[-1][2]))
        # A last year cut short says little; the full years are compared.
        full = [per_year[y] for y in sorted(figures) if figures[y][3] > 200]
        if len(full) >= 2:
            bytes_ratio = full[-1][0] / max(full[0][0], 1e-9)
            time_ratio = full[-1][1] / max(full[0][1], 1e-9)
            record_ratio = full[-1][2] / max(full[0][2], 1e-9)
            print("last full year against the first: bytes per record x%.2f, time per import x%.2f, "
                  "time per 1,000 records x%.2f" % (bytes_ratio, time_ratio, record_ratio))
            if bytes_ratio > 1.10:
                sys.exit("the bytes per record grew by more than 10 % from the first year to the last")
    finally:
        # A copy still being made in the background would write into the folder as it goes.
        for home in ("killed", "reference"):
            wait_for_backups(os.path.join(work, home))
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
