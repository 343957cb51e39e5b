/*
 * Turns a Japanese text expected by a test into what the program shows the current user, by
 * swapping known fragments rather than looking up whole sentences. Names, numbers and coordinates
 * between the fragments pass through as they are. A user who reads Japanese gets the input back
 * untouched, so one expectation serves both languages.
 */
#pragma once

// The program's texts as the tests expect them: written in Japanese in the tests, and read in
// English when the user's locale for messages is not a Japanese one, as the program does.

#include "rtl/Translation.h"

#include <QString>

#include <utility>

// The string is taken by value and edited in place, so the caller's own copy keeps its Japanese. A
// fragment without a pair in the table stays Japanese in the result, so a new text needs its pair
// here.
inline QString InUserLanguage(QString japanese)
{
    if (UserReadsJapanese())
        return japanese;
    // Longer fragments first, where one holds another.
    static const std::pair<const char*, const char*> english[] = {
        { "ワールド変換: ページ = ワールド × ", "World transform: page = world × " },
        { "角の変換 (ワールド → ページ):", "Corners converted (world → page):" },
        { "ポインタ: ページ ", "Pointer: page " },
        { " ← ワールド ", " ← world " },
        { "ポインタ: -", "Pointer: -" },
        { " は描けません (", " cannot be drawn (" },
        { " ピクセル, ", " pixels, " },
        { "絵: ", "Picture: " },
        { "ファイルを読む権限がありません", "no permission to read the file" },
        { "ファイルがありません", "the file is missing" },
        { "ファイルを読めません", "the file cannot be read" },
        { "絵として読めるファイルではありません", "the file is not a picture that can be read" },
        { "大きすぎて、このプログラムが使えるメモリに収まりません", "too large for the memory this program may use" },
        { " ピクセルあり、このプログラムが使えるメモリに収まりません", " pixels, more than the memory this program may use holds" },
        { "読んでいる間にファイルが変わりました", "the file changed while it was read" },
        { "ファイルの保存先が応答しません", "the file's storage does not answer" },
        { "ファイルの保存先の応答が遅すぎます", "the file's storage answers too slowly" },
        { "ファイルは絵ではありません", "the file is not a picture" },
        { "ファイルが途中で切れています: ピクセルが途中で終わっています", "the file is cut short: its pixels end early" },
        { "ファイルのヘッダーが壊れています", "the file's header is damaged" },
        { "絵の横方向のオフセット X (ピクセル)", "Horizontal offset X of the picture (pixels)" },
        { "絵を左右に動かします。-250 から 250 ピクセルまで。", "Moves the picture left and right, from -250 to 250 pixels." },
        { "絵の縦方向のオフセット Y (ピクセル)", "Vertical offset Y of the picture (pixels)" },
        { "絵を上下に動かします。-150 から 150 ピクセルまで。", "Moves the picture up and down, from -150 to 150 pixels." },
        { "絵のスケール S", "Scale S of the picture" },
        { "絵を拡大または縮小します。0.2 から 3.0 まで。", "Enlarges or reduces the picture, from 0.2 to 3.0." },
        { "ワールド座標からページ座標への変換", "Conversion from world to page coordinates" },
    };
    // Pairs run in table order, each replacing every occurrence in what the earlier ones left. "絵:
    // 503.bmp は描けません (ファイルがありません)" matches three of them and becomes "Picture: 503.bmp cannot be
    // drawn (the file is missing)".
    for (const auto& [from, to] : english)
        japanese.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    return japanese;
}
