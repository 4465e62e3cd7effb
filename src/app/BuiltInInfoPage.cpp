/*
 * Builds a short HTML page of usage steps in Japanese from a fixed text and the version macro,
 * with no file or network access.
 */
#include "app/BuiltInInfoPage.h"

namespace BuiltInInfoPage {

QString Html() {
    // arg replaces the lowest-numbered marker, here %1, so added text must not contain another
    // percent sign followed by a digit.
    return QStringLiteral("<html><body>"
                          "<h3>ペルキオン %1</h3>"
                          "<p>毎日の使い方</p>"
                          "<ol>"
                          "<li>"
                          "「最新データのダウンロード」から「速報ダウンロードの取得」を押して、A8ネットにログ"
                          "インします。</li>"
                          "<li>開いたブラウザで速報のCSVファイルをダウンロードします。</li>"
                          "<li>ダウンロードしたファイルを取り込みの画面にドロップします。</li>"
                          "<li>「CSVファイルのセット」を押して取り込みます。</li>"
                          "</ol>"
                          "</body></html>")
        .arg(QStringLiteral(PERUKION_VERSION));
}

} // namespace BuiltInInfoPage
