<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>Application</name>
    <message>
        <source>An unknown error occurred</source>
        <translation>不明なエラーが発生しました</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>想定していない引数 &apos;%1&apos; があります</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>オプション &apos;%1&apos; には値が必要です</translation>
    </message>
    <message>
        <source>unrecognised option &apos;%1&apos;</source>
        <translation>&apos;%1&apos; というオプションはありません</translation>
    </message>
    <message>
        <source>Usage: %1 [OPTION]...
Shows, live, how a 2D graphics surface converts world coordinates into page coordinates:
two trackbars move a picture, a list scales it, and a dashed outline drawn at the corners
that the surface converted lands exactly on the picture&apos;s border.

The picture is the file 503.bmp in the folder of the executable, in any format that Qt&apos;s
image readers read (BMP, PNG, JPEG, GIF, ...), whatever its name says.

Options:
  -h, --help          show this help and exit
  -v, --version       show the version and exit
Qt&apos;s own options work as in any Qt program, among them:
  -platform NAME      the display platform: xcb, wayland, offscreen, ...
  -style NAME         the widget style

Without a screen, for instance on a server or in a test:
  QT_QPA_PLATFORM=offscreen %1
</source>
        <translation>使い方: %1 [オプション]...
2D グラフィックスの面がワールド座標をページ座標に変換する様子を、その場で見せます。
2 本のトラックバーで絵を動かし、リストで拡大・縮小すると、面が変換した角に描いた破線の枠が
どのオフセットとスケールでも絵の縁にぴったり重なります。

絵は実行ファイルと同じフォルダーにある 503.bmp です。名前にかかわらず、Qt の画像リーダーが
読める形式 (BMP、PNG、JPEG、GIF など) ならどれでもかまいません。

オプション:
  -h, --help          この説明を表示して終わります
  -v, --version       バージョンを表示して終わります
Qt のオプションもほかの Qt のプログラムと同じく使えます。たとえば:
  -platform 名前      表示のプラットフォーム: xcb、wayland、offscreen など
  -style 名前         ウィジェットのスタイル

画面なしで動かすには (サーバーやテストで):
  QT_QPA_PLATFORM=offscreen %1
</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>詳しくは &apos;%1 --help&apos; を見てください。</translation>
    </message>
    <message>
        <source>write error</source>
        <translation>書き込みエラー</translation>
    </message>
</context>
<context>
    <name>Display</name>
    <message>
        <source>DISPLAY is not set</source>
        <translation>DISPLAY が設定されていません</translation>
    </message>
    <message>
        <source>DISPLAY=%1 is not the name of a display</source>
        <translation>DISPLAY=%1 はディスプレイの名前として読めません</translation>
    </message>
    <message>
        <source>the X server of DISPLAY=%1 has no such screen</source>
        <translation>DISPLAY=%1 の X サーバーにその画面がありません</translation>
    </message>
    <message>
        <source>cannot connect to the X server of DISPLAY=%1</source>
        <translation>DISPLAY=%1 の X サーバーに接続できません</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR is not set, so the Wayland socket %1 cannot be found</source>
        <translation>XDG_RUNTIME_DIR が設定されていないため、Wayland のソケット %1 を探せません</translation>
    </message>
    <message>
        <source>cannot connect to the Wayland socket %1</source>
        <translation>Wayland のソケット %1 に接続できません</translation>
    </message>
    <message>
        <source>no such platform (installed: %1)</source>
        <translation>そのプラットフォームはありません (インストール済み: %1)</translation>
    </message>
    <message>
        <source>the platform has no name</source>
        <translation>プラットフォームの名前がありません</translation>
    </message>
    <message>
        <source>%1: there is no display to show the window on.</source>
        <translation>%1: ウィンドウを表示するディスプレイがありません。</translation>
    </message>
    <message>
        <source>Start it from a desktop session. To run it without a screen, set QT_QPA_PLATFORM=offscreen.</source>
        <translation>デスクトップのセッションから起動してください。画面なしで動かすには QT_QPA_PLATFORM=offscreen を付けます。</translation>
    </message>
    <message>
        <source>%1: cannot start the threads the window needs: this user may run no more processes (ulimit -u).</source>
        <translation>%1: ウィンドウに要るスレッドを起動できません: このユーザーはこれ以上プロセスを実行できません (ulimit -u)。</translation>
    </message>
    <message>
        <source>%1: cannot open the files the window needs: this process may have %2 open at once (ulimit -n), and it needs %3 of them free.</source>
        <translation>%1: ウィンドウに要るファイルを開けません: このプロセスが同時に開けるのは %2 個までですが (ulimit -n)、%3 個の空きが要ります。</translation>
    </message>
    <message>
        <source>%1: too little memory for the window: this process may use %2 MB of address space (ulimit -v), and the window needs about %3 MB.</source>
        <translation>%1: ウィンドウにはメモリが足りません: このプロセスが使えるアドレス空間は %2 MB ですが (ulimit -v)、ウィンドウにはおよそ %3 MB 要ります。</translation>
    </message>
</context>
<context>
    <name>Layout</name>
    <message>
        <source>combo box style</source>
        <translation>コンボボックスのスタイル</translation>
    </message>
    <message>
        <source>unknown colour %1</source>
        <translation>不明な色 %1</translation>
    </message>
    <message>
        <source>font style</source>
        <translation>フォントスタイル</translation>
    </message>
    <message>
        <source>anchor</source>
        <translation>アンカー</translation>
    </message>
    <message>
        <source>%1 expected</source>
        <translation>%1が必要です</translation>
    </message>
    <message>
        <source>an integer</source>
        <translation>整数</translation>
    </message>
    <message>
        <source>the integer is out of range</source>
        <translation>整数が範囲を超えています</translation>
    </message>
    <message>
        <source>a string</source>
        <translation>文字列</translation>
    </message>
    <message>
        <source>an identifier</source>
        <translation>識別子</translation>
    </message>
    <message>
        <source>True or False</source>
        <translation>True か False</translation>
    </message>
    <message>
        <source>a set</source>
        <translation>集合</translation>
    </message>
    <message>
        <source>a list of strings</source>
        <translation>文字列のリスト</translation>
    </message>
    <message>
        <source>border icon</source>
        <translation>境界アイコン</translation>
    </message>
    <message>
        <source>position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>the stored layout %1 is not found</source>
        <translation>保存されたレイアウト %1 が見つかりません</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1 の %2 行目: %3</translation>
    </message>
    <message>
        <source>the number is out of range: %1</source>
        <translation>数値が範囲を超えています: %1</translation>
    </message>
    <message>
        <source>the string has an unpaired surrogate</source>
        <translation>文字列に対のないサロゲートがあります</translation>
    </message>
    <message>
        <source>the string is not closed</source>
        <translation>文字列が閉じられていません</translation>
    </message>
    <message>
        <source>no character code after #</source>
        <translation># の後に文字コードがありません</translation>
    </message>
    <message>
        <source>the character code is out of range</source>
        <translation>文字コードが範囲を超えています</translation>
    </message>
    <message>
        <source>more text after the last &apos;end&apos;</source>
        <translation>最後の &apos;end&apos; の後に余分な記述があります</translation>
    </message>
    <message>
        <source>the form has no handler named %1</source>
        <translation>フォームに %1 という名前のハンドラはありません</translation>
    </message>
    <message>
        <source>%1 missing</source>
        <translation>%1がありません</translation>
    </message>
    <message>
        <source>&apos;%1&apos; missing</source>
        <translation>&apos;%1&apos; がありません</translation>
    </message>
    <message>
        <source>objects are nested too deeply</source>
        <translation>オブジェクトの入れ子が深すぎます</translation>
    </message>
    <message>
        <source>&apos;object&apos; missing</source>
        <translation>&apos;object&apos; がありません</translation>
    </message>
    <message>
        <source>a component name</source>
        <translation>コンポーネント名</translation>
    </message>
    <message>
        <source>a class name</source>
        <translation>クラス名</translation>
    </message>
    <message>
        <source>this layout is of %1, not of %2</source>
        <translation>このレイアウトは %2 ではなく %1 のものです</translation>
    </message>
    <message>
        <source>&apos;end&apos; of %1 missing</source>
        <translation>%1 の &apos;end&apos; がありません</translation>
    </message>
    <message>
        <source>unknown class %1</source>
        <translation>不明なクラス %1</translation>
    </message>
    <message>
        <source>there is a component %1 already</source>
        <translation>コンポーネント %1 はすでにあります</translation>
    </message>
    <message>
        <source>the field %1 cannot hold a %2</source>
        <translation>フィールド %1 には %2 を入れられません</translation>
    </message>
    <message>
        <source>a property name</source>
        <translation>プロパティ名</translation>
    </message>
    <message>
        <source>property &apos;%2&apos; of %1</source>
        <translation>%1 のプロパティ &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1: there is no such property</source>
        <translation>%1: そのようなプロパティはありません</translation>
    </message>
    <message>
        <source>a value missing</source>
        <translation>値がありません</translation>
    </message>
    <message>
        <source>no string after &apos;+&apos;</source>
        <translation>&apos;+&apos; の後に文字列がありません</translation>
    </message>
    <message>
        <source>a member of the set</source>
        <translation>集合の要素</translation>
    </message>
    <message>
        <source>the list has no string</source>
        <translation>リストに文字列がありません</translation>
    </message>
    <message>
        <source>unknown %1 %2</source>
        <translation>不明な%1 %2</translation>
    </message>
    <message>
        <source>bevel</source>
        <translation>ベベル</translation>
    </message>
    <message>
        <source>tick style</source>
        <translation>目盛りのスタイル</translation>
    </message>
    <message>
        <source>a positive number</source>
        <translation>正の数</translation>
    </message>
    <message>
        <source>has no effect here, so it can only be %1</source>
        <translation>ここでは効果がないため、%1 しか指定できません</translation>
    </message>
</context>
<context>
    <name>List</name>
    <message>
        <source>List index out of bounds (%1)</source>
        <translation>リストのインデックスが範囲外です (%1)</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Horizontal offset X of the picture (pixels)</source>
        <translation>絵の横方向のオフセット X (ピクセル)</translation>
    </message>
    <message>
        <source>Moves the picture left and right, from -250 to 250 pixels.</source>
        <translation>絵を左右に動かします。-250 から 250 ピクセルまで。</translation>
    </message>
    <message>
        <source>Vertical offset Y of the picture (pixels)</source>
        <translation>絵の縦方向のオフセット Y (ピクセル)</translation>
    </message>
    <message>
        <source>Moves the picture up and down, from -150 to 150 pixels.</source>
        <translation>絵を上下に動かします。-150 から 150 ピクセルまで。</translation>
    </message>
    <message>
        <source>Scale S of the picture</source>
        <translation>絵のスケール S</translation>
    </message>
    <message>
        <source>Enlarges or reduces the picture, from 0.2 to 3.0.</source>
        <translation>絵を拡大または縮小します。0.2 から 3.0 まで。</translation>
    </message>
    <message>
        <source>Conversion from world to page coordinates</source>
        <translation>ワールド座標からページ座標への変換</translation>
    </message>
</context>
<context>
    <name>Readout</name>
    <message>
        <source>the file is missing</source>
        <translation>ファイルがありません</translation>
    </message>
    <message>
        <source>no permission to read the file</source>
        <translation>ファイルを読む権限がありません</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>ファイルを読めません</translation>
    </message>
    <message>
        <source>the file is not a picture that can be read</source>
        <translation>絵として読めるファイルではありません</translation>
    </message>
    <message>
        <source>too large for the memory this program may use</source>
        <translation>大きすぎて、このプログラムが使えるメモリに収まりません</translation>
    </message>
    <message>
        <source>the file changed while it was read</source>
        <translation>読んでいる間にファイルが変わりました</translation>
    </message>
    <message>
        <source>the file&apos;s storage does not answer</source>
        <translation>ファイルの保存先が応答しません</translation>
    </message>
    <message>
        <source>it could not be drawn</source>
        <translation>描けませんでした</translation>
    </message>
    <message>
        <source>Picture: -</source>
        <translation>絵: -</translation>
    </message>
    <message>
        <source>Picture: %1 cannot be drawn (%2)</source>
        <translation>絵: %1 は描けません (%2)</translation>
    </message>
    <message>
        <source>Picture: %1 (%2 × %3 pixels, %4)</source>
        <translation>絵: %1 (%2 × %3 ピクセル, %4)</translation>
    </message>
    <message>
        <source>World transform: page = world × %1 + %2</source>
        <translation>ワールド変換: ページ = ワールド × %1 + %2</translation>
    </message>
    <message>
        <source>Corners converted (world → page):</source>
        <translation>角の変換 (ワールド → ページ):</translation>
    </message>
    <message>
        <source>Pointer: page %1 ← world %2</source>
        <translation>ポインタ: ページ %1 ← ワールド %2</translation>
    </message>
    <message>
        <source>Pointer: -</source>
        <translation>ポインタ: -</translation>
    </message>
    <message>
        <source>the file&apos;s storage answers too slowly</source>
        <translation>ファイルの保存先の応答が遅すぎます</translation>
    </message>
    <message>
        <source>the file is not a picture</source>
        <translation>ファイルは絵ではありません</translation>
    </message>
    <message>
        <source>the file is cut short: it holds %1 of the %2 bytes its header promises</source>
        <translation>ファイルが途中で切れています: ヘッダーが示す %2 バイトのうち %1 バイトしかありません</translation>
    </message>
    <message>
        <source>the file is damaged: its pixels fail their own checks</source>
        <translation>ファイルが壊れています: ピクセルのデータが検査に通りません</translation>
    </message>
    <message>
        <source>the picture reader could not wall itself off, so it reads no picture</source>
        <translation>画像リーダーが自身を隔離できなかったため、画像を読みません</translation>
    </message>
    <message>
        <source>the picture takes too long to decode</source>
        <translation>絵のデコードに時間がかかりすぎます</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>ファイルが空です</translation>
    </message>
    <message>
        <source>the file is cut short: its pixels end early</source>
        <translation>ファイルが途中で切れています: ピクセルが途中で終わっています</translation>
    </message>
    <message>
        <source>%1 pixels, more than the memory this program may use holds</source>
        <translation>%1 ピクセルあり、このプログラムが使えるメモリに収まりません</translation>
    </message>
    <message>
        <source>a kind of picture this program does not read: %1</source>
        <translation>このプログラムが読まない種類の絵です: %1</translation>
    </message>
    <message>
        <source>the file&apos;s header is damaged</source>
        <translation>ファイルのヘッダーが壊れています</translation>
    </message>
</context>
</TS>
