"""Reads the program's windows through AT-SPI and compares them with a table of roles and names.

Each line of the table is: window title, role, name. Every line must be found among the
window's showing objects, and no control that a screen reader stops at may be without a name.
The import window's status label must announce its change with a name-change event, the
report grid and the login table must be tables of the visible columns with the cells that they
show, the main window's endings strip a push button that Tab reaches and Enter presses, and every
secondary window must close with Escape. Last, the daily routine from the keyboard alone: a
date typed, a report file chosen and imported, the report window's views and a program's detail
reached by Tab and the arrows, the report saved to a file, a program found and renamed, the other
services' years chosen.
"""
import os
import sys
import time

import pyatspi
from gi.repository import GLib

# What a screen reader stops at; each of these needs a name of its own.
CONTROL_ROLES = {"push button", "combo box", "list", "table", "tree", "text", "radio button",
                 "check box", "panel", "page tab", "slider", "spin button", "password text"}
problems = []
# With --dump the tree is printed in the table's form, for reviewing a change of it.
DUMP = "--dump" in sys.argv
DEBUG = "--debug" in sys.argv


def wait_for(what, find, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        pump(0.1)
        found = find()
        if found is not None:
            return found
    for problem in problems:
        print("accessibility check:", problem)
    if DEBUG:
        app = application()
        for index in range(app.childCount):
            top = app.getChildAtIndex(index)
            if top is not None and top.getState().contains(pyatspi.STATE_SHOWING):
                print("window", top.getRoleName(), top.name)
                for o in showing(top):
                    print("   ", o.getRoleName(), repr(o.name), "focused" if o.getState().contains(pyatspi.STATE_FOCUSED) else "")
    sys.exit(f"accessibility check: {what} did not appear")


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "perukion":
            return app
    return None


def window(app, title):
    for index in range(app.childCount):
        child = app.getChildAtIndex(index)
        if child is not None and child.name == title and child.getState().contains(pyatspi.STATE_SHOWING):
            return child
    return None


def showing(node):
    """The showing objects under node, not descending into the parts of a table, list or tree."""
    found = []
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
            continue
        found.append(child)
        if child.getRoleName() not in ("table", "list", "tree", "combo box", "text", "label"):
            found.extend(showing(child))
    return found


def by_name(node, role, name):
    for child in showing(node):
        if child.getRoleName() == role and child.name == name:
            return child
    return None


def check_window(top, title, expected):
    objects = showing(top)
    if DUMP:
        for o in objects:
            name = o.description if o.getRoleName() == "combo box" else o.name
            print(f"{title}\t{o.getRoleName()}\t{name}")
    # A drop-down list reads as its chosen item; what it is for is its description.
    seen = {(o.getRoleName(), o.description if o.getRoleName() == "combo box" else o.name) for o in objects}
    for role, name in expected.get(title, []):
        if (role, name) not in seen:
            problems.append(f"{title}: no {role} named {name!r}")
    for o in objects:
        # The scroll bars and viewports that Qt's scroll areas make for themselves are no stops.
        if o.getRoleName() in CONTROL_ROLES and not (o.name.strip() or o.description.strip()):
            problems.append(f"{title}: a {o.getRoleName()} without a name")


def press(node, role, name):
    control = by_name(node, role, name)
    if control is None:
        problems.append(f"no {role} named {name!r} to press")
        return False
    action = control.queryAction()
    for index in range(action.nActions):
        if action.getName(index) in ("Press", "press", "click"):
            action.doAction(index)
            return True
    action.doAction(0)
    return True


# Each control that takes the focus, as the focus event tells it.
focus_moves = []


def focus_moved(event):
    if event.detail1:
        focus_moves.append(event.source)


def key(symbol):
    pyatspi.Registry.generateKeyboardEvent(symbol, None, pyatspi.KEY_SYM)
    pump(0.1)


TAB, RETURN, ESCAPE, RIGHT, DOWN, END, SPACE = 0xFF09, 0xFF0D, 0xFF1B, 0xFF53, 0xFF54, 0xFF57, 0x20


def type_text(text):
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
    pump(0.3)


def enter_file_name(app, title, path):
    """Types a path into the file box's name field and confirms it with Enter (its completer's
    popup still open, as a quick typist leaves it)."""
    box = wait_for(f"the file box {title}", lambda: next(
        (child for child in app if child is not None and child.getRoleName() == "dialog"
         and child.name == title and child.getState().contains(pyatspi.STATE_SHOWING)), None))
    wait_for("the file name field", lambda: next(
        (o for o in showing(box) if o.getRoleName() == "text" and o.getState().contains(pyatspi.STATE_FOCUSED)), None))
    type_text(path)
    pump(0.3)
    key(RETURN)
    wait_for(f"the file box {title} to close by Enter",
             lambda: None if box.getState().contains(pyatspi.STATE_SHOWING) else True)


def control(node, role, name):
    found = wait_for(f"the {role} {name!r}", lambda: by_name(node, role, name), 10)
    return found


def keyboard_routine(app, main_window, csv, export):
    """The daily routine from the keyboard alone: a report imported, looked at and saved."""
    title = "ペルキオン"
    if not tab_to(title, control(main_window, "push button", "最新データのダウンロード")):
        return
    key(SPACE)
    inport = wait_for("the import window, by Space", lambda: window(app, "データの読込み"))
    tab_to("データの読込み", control(inport, "push button", "日付を入力"))
    key(SPACE)
    wait_for("the date box, by Space", lambda: window(app, "日付の入力"))
    type_text("2005/01/19")
    key(RETURN)
    wait_for("the date box to close by Enter", lambda: None if window(app, "日付の入力") else True)
    tab_to("データの読込み", control(inport, "push button", "ファイルを選択…"))
    key(SPACE)
    enter_file_name(app, "ファイルを選択", csv)
    tab_to("データの読込み", control(inport, "push button", "CSVファイルのセット"))
    key(SPACE)
    wait_for("the import to end", lambda: True if any(
        o.getRoleName() == "label" and o.name.startswith("読込みが完了しました") for o in showing(inport)) else None)
    key(ESCAPE)
    wait_for("the import window to close by Escape", lambda: None if window(app, "データの読込み") else True)

    tab_to(title, control(main_window, "push button", "売上表を表示"))
    key(SPACE)
    report = wait_for("the report window, by Space", lambda: window(app, "売上レポート"))
    grid = next((o for o in showing(report) if o.getRoleName() == "table"), None)
    days = next((o for o in showing(report) if o.getRoleName() == "list"), None)
    periods = next((o for o in showing(report)
                    if o.getRoleName() == "combo box" and o.description == "期間の一覧"), None)
    if grid is None or days is None or periods is None:
        problems.append("売上レポート: no grid, period list or day list to reach from the keyboard")
        return
    # Every program's totals (the period list's second entry), a program's detail by the arrows.
    tab_to("売上レポート", periods)
    key(DOWN)
    wait_for("the programs view, by Down", lambda: True if grid.name == "広告ごとの合計" else None)
    detail = control(report, "text", "広告の詳細")
    tab_to("売上レポート", grid)
    before = detail.queryText().getText(0, -1)
    key(DOWN)
    wait_for("the detail to follow the arrow", lambda: True if detail.queryText().getText(0, -1) != before else None)
    # A month from the period list, then its last day from the day list.
    tab_to("売上レポート", periods)
    key(DOWN)
    def month_days():
        days.clearCache()
        return True if days.childCount > 2 else None

    wait_for("the month's days, by Down", month_days)
    month_view = grid.name
    tab_to("売上レポート", days)
    key(END)
    wait_for("the last day's view, by End", lambda: True if grid.name != month_view else None)
    tab_to("売上レポート", control(report, "push button", "ファイルに保存"))
    key(SPACE)
    enter_file_name(app, "ファイルに保存", export)
    wait_for("the saved file", lambda: True if os.path.exists(export) and os.path.getsize(export) > 0 else None)
    key(ESCAPE)
    wait_for("the report window to close by Escape", lambda: None if window(app, "売上レポート") else True)

    # A program's name: found by the search box's Enter, changed, stored by Space.
    tab_to(title, control(main_window, "push button", "広告名の管理"))
    key(SPACE)
    names = wait_for("the ad-name window, by Space", lambda: window(app, "広告名の管理"))
    words = control(names, "text", "検索する言葉")
    tab_to("広告名の管理", words)
    # Japanese comes through the input method, not as keys: the words are set whole.
    words.queryEditableText().setTextContents("ギフト")
    key(RETURN)
    edit = control(names, "text", "広告名の編集")
    wait_for("the found program's name", lambda: True if edit.queryText().getText(0, -1) else None)
    tab_to("広告名の管理", edit)
    edit.queryEditableText().setTextContents("Gift Special")
    tab_to("広告名の管理", control(names, "push button", "変更を反映する"))
    key(SPACE)
    tree = control(names, "tree", "カテゴリー・広告主・広告の一覧")
    wait_for("the new name in the tree", lambda: True if tree_has(tree, "Gift Special") else None)
    key(ESCAPE)
    wait_for("the ad-name window to close by Escape", lambda: None if window(app, "広告名の管理") else True)

    # The other services: years instead of months by the arrow toward the option beside.
    tab_to(title, control(main_window, "push button", "全サービス"))
    key(SPACE)
    services = wait_for("the all-services window, by Space", lambda: window(app, "全サービスの売上"))
    tab_to("全サービスの売上", control(services, "radio button", "月ごと"))
    key(RIGHT)
    wait_for("the years' table, by Right", lambda: by_name(services, "table", "全サービスの売上 年ごと"))
    key(ESCAPE)
    wait_for("the all-services window to close by Escape", lambda: None if window(app, "全サービスの売上") else True)


def tab_to(title, control, presses=14):
    """Tab from where the focus is until control has it, as a user without a mouse does."""
    # The focus comes back to a window a moment after a box over it closes.
    pump(0.5)
    for _ in range(presses):
        control.clearCache()
        if control.getState().contains(pyatspi.STATE_FOCUSED):
            return True
        if DEBUG:
            print("tab_to", control.name, "now at", [o.name for o in focused_now()])
        moves = len(focus_moves)
        key(TAB)
        # Each Tab moves the focus once; the next is sent only after it has.
        end = time.time() + 1
        while len(focus_moves) == moves and time.time() < end:
            pump(0.05)
    problems.append(f"{title}: Tab never reaches the {control.getRoleName()} {control.name!r}")
    return False


def tree_has(node, name, depth=4):
    node.clearCache()
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None and (child.name == name or (depth > 0 and tree_has(child, name, depth - 1))):
            return True
    return False


def focused_now():
    app = application()
    found = []
    for index in range(app.childCount):
        top = app.getChildAtIndex(index)
        if top is not None and top.getState().contains(pyatspi.STATE_SHOWING):
            found += [o for o in showing(top) if o.getState().contains(pyatspi.STATE_FOCUSED)]
    return found


def table_cells(table):
    return [[table.getAccessibleAt(r, c).name for c in range(table.nColumns)] for r in range(table.nRows)]


def visit(app, parent, button, title, expected, inside=None):
    """Opens a window by its button, reads it, and closes it from the keyboard with Escape."""
    if not press(parent, "push button", button):
        return
    opened = wait_for(f"the window {title}", lambda: window(app, title))
    check_window(opened, title, expected)
    if inside is not None:
        inside(opened)
    key(ESCAPE)
    wait_for(f"the window {title} to close by Escape", lambda: None if window(app, title) else True)


def check_login_table(app, logins, expected):
    """The login table reads as the user sees it: three columns, no service key."""
    grid = next((o for o in showing(logins) if o.getRoleName() == "table"), None)
    if grid is None:
        problems.append("ID パスワード管理: no table")
        return
    cells = table_cells(grid.queryTable())
    keys = {"a8net", "janet", "valuecom", "acctrade", "googlead", "amazonecom"}
    if (len(cells) != 7 or any(len(row) != 3 for row in cells) or any(cell in keys for row in cells for cell in row)
            or cells[0] != ["アフィリエイト名", "ログインID", "パスワード"] or cells[1][0] != "A8ネット"):
        problems.append(f"ID パスワード管理: the login table reads as {cells}")
    visit(app, logins, "ペルキオン　のパスワード設定", "パスワード設定", expected)


def check_endings_strip(app, main_window, expected):
    """The strip that tells the endings is a push button that the keyboard reaches and Enter presses."""
    strip = next((o for o in showing(main_window) if o.getRoleName() == "push button"
                  and o.name.startswith("終了・変更のお知らせ ")), None)
    if strip is None:
        problems.append("ペルキオン: the endings strip is no push button")
        return
    if not strip.description or strip.queryAction().nActions < 1:
        problems.append("ペルキオン: the endings strip has no description or no press action")
    if not tab_to("ペルキオン", strip):
        return
    key(RETURN)
    endings = wait_for("the endings window", lambda: window(app, "終了・変更のお知らせ"))
    check_window(endings, "終了・変更のお知らせ", expected)
    key(ESCAPE)
    wait_for("the endings window to close by Escape", lambda: None if window(app, "終了・変更のお知らせ") else True)


def main():
    expected = {}
    with open(sys.argv[1], encoding="utf-8") as table:
        for line in table:
            if line.strip() and not line.startswith("#"):
                title, role, name = line.rstrip("\n").split("\t")
                expected.setdefault(title, []).append((role, name))

    names_changed = []

    def name_changed(event):
        # The new name comes with the event; the source's own may still be the cached old one.
        new = event.any_data
        try:
            names_changed.append((event.source.getRoleName(), new if isinstance(new, str) else new.name))
        except GLib.GError:
            pass  # an object already gone, as a closed box's

    pyatspi.Registry.registerEventListener(name_changed, "object:property-change:accessible-name")
    pyatspi.Registry.registerEventListener(focus_moved, "object:state-changed:focused")

    app = wait_for("perukion", application)
    main_window = wait_for("the main window", lambda: window(app, "ペルキオン"))
    check_window(main_window, "ペルキオン", expected)
    check_endings_strip(app, main_window, expected)
    visit(app, main_window, "ID・パスワード管理", "ID パスワード管理", expected,
          lambda logins: check_login_table(app, logins, expected))
    visit(app, main_window, "広告名の管理", "広告名の管理", expected)
    visit(app, main_window, "全サービス", "全サービスの売上", expected, lambda services: (
        visit(app, services, "他サービスの取込み", "他サービスの取込み", expected),
        visit(app, services, "印刷プレビュ", "印刷プレビュー", expected)))

    press(main_window, "push button", "最新データのダウンロード")
    inport = wait_for("the import window", lambda: window(app, "データの読込み"))
    check_window(inport, "データの読込み", expected)
    # A date typed by hand (the box offers today's) changes the status, which must be spoken.
    press(inport, "push button", "日付を入力")
    asked = wait_for("the date box", lambda: window(app, "日付の入力"))
    wait_for("the date box's OK", lambda: by_name(asked, "push button", "OK"))

    def answered():
        if window(app, "日付の入力") is None:
            return True
        press(asked, "push button", "OK")
        pump(0.5)
        return None

    wait_for("the date box to close", answered)
    wait_for("the status after the date, spoken", lambda: next(
        (True for role, name in names_changed if role == "label" and name.startswith("日付を ")), None))
    press(inport, "push button", "閉じる")
    wait_for("the import window to close", lambda: None if window(app, "データの読込み") else True)

    press(main_window, "push button", "売上表を表示")
    report = wait_for("the report window", lambda: window(app, "売上レポート"))
    check_window(report, "売上レポート", expected)
    grid = next((o for o in showing(report) if o.getRoleName() == "table"), None)
    if grid is None:
        problems.append("売上レポート: no table")
    else:
        table = grid.queryTable()
        headings = [table.getColumnHeader(c).name for c in range(table.nColumns)]
        if table.nRows < 1 or not all(headings):
            problems.append(f"売上レポート: the grid reads {table.nRows} rows, headings {headings}")
        # The programs view: its hidden program key must not be a column.
        periods = next((o for o in showing(report)
                        if o.getRoleName() == "combo box" and o.description == "期間の一覧"), None)
        if periods is None:
            problems.append("売上レポート: no period list")
        else:
            items = periods.getChildAtIndex(0)
            spoken = [items.getChildAtIndex(i).name for i in range(items.childCount)]
            if any("  " in item or not item for item in spoken):
                problems.append(f"売上レポート: the period list reads its items as {spoken}")
            # From the keyboard, as a user without a mouse chooses it: Tab to it, then Down.
            for _ in range(12):
                if periods.getState().contains(pyatspi.STATE_FOCUSED):
                    break
                pyatspi.Registry.generateKeyboardEvent(0xFF09, None, pyatspi.KEY_SYM)  # Tab
                pump(0.3)
            else:
                problems.append("売上レポート: Tab never reaches the period list")
            pyatspi.Registry.generateKeyboardEvent(0xFF54, None, pyatspi.KEY_SYM)  # Down
            fresh = next((o for o in showing(report) if o.getRoleName() == "table"), None)
            wait_for("the programs view", lambda: True if grid.name == "広告ごとの合計" else None)
            table = grid.queryTable()
            headings = [table.getColumnHeader(c).name for c in range(table.nColumns)]
            if table.nColumns != 2 or "" in headings:
                problems.append(f"売上レポート: the programs view reads as columns {headings}")
    visit(app, report, "印刷プレビュ", "印刷プレビュー", expected)
    visit(app, report, "グラフ", "グラフ", expected)
    visit(app, report, "終了・変更のお知らせ", "終了・変更のお知らせ", expected)
    press(report, "push button", "閉じる")
    wait_for("the report window to close", lambda: None if window(app, "売上レポート") else True)
    keyboard_routine(app, main_window, os.environ["ROUTINE_CSV"], os.environ["ROUTINE_EXPORT"])

    for problem in problems:
        print("accessibility check:", problem)
    if problems:
        sys.exit(1)
    print("accessibility check: every window reads as expected; the daily routine works from the keyboard")


main()
