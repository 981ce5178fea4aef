#!/bin/sh
# Makes the sample card data in OUTDIR (the build runs it into its staged install folder):
# two categories of complete cards, one incomplete card, the loading picture, two tunes
# with music.ini, two page effects with effect.ini, the e-card header and the web links, and
# the card page's skins in content/ with their text sections (qvzoui-card.ini, for
# qvzoui.ini). Pictures are drawn by ImageMagick, the tunes by midi.py, the layouts by
# skingen. The same tools give the same bytes on every run.
# usage: sh tools/make-card-data/make-card-data.sh OUTDIR [SKINGEN]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
if [ $# -lt 1 ]; then echo "usage: make-card-data.sh OUTDIR [SKINGEN]" >&2; exit 2; fi
out=$1
skingen=${2:-build/test/tools/skingen/skingen}
for tool in convert python3 "$skingen"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "make-card-data: $tool not found" >&2; exit 1; }
done
crlf() { sed 's/$/\r/'; }
# The same without the line end after the last line: pages end in "</html>", effects in ">".
crlf_last() { crlf | head -c -2; }
# Pictures: no time stamps or other varying chunks.
im() { convert "$@"; }
mkdir -p "$out/card" "$out/music" "$out/effect" "$out/content"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# card CATEGORY NAME TITLE TOP BOTTOM ACCENT [SKIP]: one card design; SKIP names one of its
# files to leave out (an incomplete card).
card() {
  category=$1 name=$2 title=$3 top=$4 bottom=$5 accent=$6 skip=${7:-}
  dir="$out/card/$category"
  mkdir -p "$dir"
  # The layout: play area, the three texts and the play, pause and stop buttons.
  cat > "$work/$name.desc" <<DESC
# The card view of "$title": the talking head's area, the three texts and the buttons.
skin $name
size 400 300
colour back $top
colour face $bottom
background gradient back face
font "DejaVu Sans" 100
child #QVArea   frame  16 16 150 180 fill=back
child Receiver  frame  184 20 200 28 fill=face
child Content   frame  184 60 200 140 fill=face
child Sender    frame  184 212 200 28 fill=face
child Play      button 16 252 40 32 ">"
child Pause     button 64 252 40 32 "||"
child Stop      button 112 252 40 32 "[]"
DESC
  "$skingen" "$work/$name.desc" "$work" >/dev/null
  cp "$work/$name.cnt" "$work/${name}_bg.bmp" "$work/${name}_fc.bmp" "$dir/"
  # The design's ini: the layout's text profile, then what the card page reads.
  { cat "$work/$name.ini"; printf '\n'; cat <<INI
[CardInfo]
Name="$title"
Thumbnail="${name}_s.jpg"
Content="$name.cnt"
Image=".jpg"
HtmlFile="$name.htm"
Music="waltz.mid"
Effect=""
Description="A sample card: $title"
ToDefaultFont="DejaVu Sans||12||1||0||0||0x$accent"
ToDefaultText="Dear friend,"
BodyDefaultFont="DejaVu Sans||12||0||0||0||0x202020"
BodyDefaultText="$title!%r%nHave a lovely day."
FromDefaultFont="DejaVu Sans||12||0||1||0||0x$accent"
FromDefaultText="From me"
INI
  } | tr -d '\r' | crlf > "$dir/$name.ini"
  # The background the texts are drawn into, its thumbnails and the nine buttons.
  im -size 400x300 "gradient:#$top-#$bottom" -fill "#$accent" -draw "circle 330 250 360 270" -strip -quality 92 "$dir/$name.jpg"
  im "$dir/$name.jpg" -resize 96x72 -strip -quality 90 "$dir/${name}_s.jpg"
  im "$dir/$name.jpg" -resize 200x150 -strip -quality 90 "$dir/${name}_r.jpg"
  for state in "" _o _d; do
    case $state in "") fill="#$accent" ;; _o) fill="#ffffff" ;; _d) fill="#404040" ;; esac
    im -size 40x32 "xc:#$bottom" -fill "$fill" -draw "polygon 14,8 14,24 28,16" -strip -quality 90 "$dir/${name}_play$state.jpg"
    im -size 40x32 "xc:#$bottom" -fill "$fill" -draw "rectangle 13,8 17,24" -draw "rectangle 23,8 27,24" -strip -quality 90 "$dir/${name}_pause$state.jpg"
    im -size 40x32 "xc:#$bottom" -fill "$fill" -draw "rectangle 13,9 27,23" -strip -quality 90 "$dir/${name}_stop$state.jpg"
  done
  # The page: the card's placeholders, and the export control's for the player.
  crlf_last > "$dir/$name.htm" <<HTM
<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>$title</title>
<style>
body { margin: 0; background: #$bottom; font-family: sans-serif; }
#card { position: relative; width: %CWpx; height: %CHpx; background-image: url("%BG"); }
#qvhead { position: absolute; left: %4px; top: %5px; width: %6px; height: %7px;
  background: url("%LD") center no-repeat; }
#buttons { position: absolute; left: 16px; top: 252px; }
#buttons img { width: 40px; height: 32px; margin-right: 8px; cursor: pointer; }
#qvface { display: block; width: 100%; height: 100%; object-fit: contain; background: #000; }
#qvplays { position: absolute; left: 0; right: 0; bottom: 0; margin: 0; padding: 2px 4px; font-size: 11px;
  color: #fff; background: rgba(0, 0, 0, 0.6); text-align: center; }
#qvplays.asked { font-weight: bold; background: rgba(0, 0, 0, 0.85); }
</style>
</head>
<body>
<div id="card">
<div id="qvhead" data-model="%2" data-script="%3" data-play="%b"><img id="qvface" src="%FACE" alt="The talking head's face">
<p id="qvplays">The face speaks in the Parlamo player; a web browser shows its photo.</p></div>
<div id="buttons"><img id="play" src="%PYI" alt="Play"><img id="pause" src="%PEI" alt="Pause"><img id="stop" src="%SI" alt="Stop"></div>
</div>
%MID
<script>
var faces = {
  play: ["%PYI", "%PYO", "%PYD"],
  pause: ["%PEI", "%PEO", "%PED"],
  stop: ["%SI", "%SO", "%SD"]
};
var qvm = [];
function o(line) { qvm.push(line); }
%script
Object.keys(faces).forEach(function (name) {
  var button = document.getElementById(name);
  button.onmouseover = function () { button.src = faces[name][1]; };
  button.onmouseout = function () { button.src = faces[name][0]; };
  button.onmousedown = function () { button.src = faces[name][2]; };
  button.onmouseup = function () { button.src = faces[name][1]; };
});
// No player runs in a web browser: the buttons point to what plays the face.
["play", "pause", "stop"].forEach(function (name) {
  document.getElementById(name).addEventListener("click", function () {
    document.getElementById("qvplays").className = "asked";
  });
});
document.getElementById("qvface").title = "Talking head (" + Math.floor(qvm.join("").length * 3 / 4) + " bytes)";
</script>
</body>
</html>
HTM
  if [ -n "$skip" ]; then rm -f "$dir/$name$skip"; fi
}

# Card names start with "c": the design's ini is also the album's item file (c*.ini).
card birthday cballoon "Happy birthday" ffe8f0 ffc0d8 c02060
card seasons csunny "Sunny greetings" fff4c0 ffd870 d06000
card seasons cwinter "Winter wishes" e0f0ff a8c8f0 2050a0 _s.jpg
# The albums' root files and their categories' names and places.
printf '[Root]\r\nName=Cards\r\n' > "$out/card/root.ini"
printf '[CategoryInfo]\r\nName=Birthday\r\nOrder=0\r\n' > "$out/card/birthday/_info_.ini"
printf '[CategoryInfo]\r\nName=Seasons\r\nOrder=1\r\n' > "$out/card/seasons/_info_.ini"
mkdir -p "$out/tjm/people" "$out/tps/greetings"
printf '[Root]\r\nName=Models\r\n' > "$out/tjm/root.ini"
printf '[CategoryInfo]\r\nName=People\r\nOrder=0\r\n' > "$out/tjm/people/_info_.ini"
printf '[Root]\r\nName=Scripts\r\n' > "$out/tps/root.ini"
printf '[CategoryInfo]\r\nName=Greetings\r\nOrder=0\r\n' > "$out/tps/greetings/_info_.ini"

# The loading picture: a dot going round, two frames.
im -size 32x32 xc:white -fill "#808080" -draw "circle 16 8 16 4" \
   \( -size 32x32 xc:white -fill "#808080" -draw "circle 16 24 16 20" \) \
   -set delay 20 -loop 0 -strip "$out/loading.gif"

# Music: two tunes and their list (entry 0 no music, the last one a file of the user's).
python3 "$here/midi.py" waltz "$out/music/waltz.mid"
python3 "$here/midi.py" march "$out/music/march.mid"
crlf > "$out/music/music.ini" <<INI
[Main]
MusicCount=4
Music0="None||None"
Music1="Birthday waltz||waltz.mid"
Music2="Little march||march.mid"
Music3="Others||Others"
INI

# Effects: falling snow (one picture) and rising bubbles (two pictures). An effect follows
# the page's closing tag; "%JP" and a number stand for its pictures.
im -size 16x16 xc:none -fill white -stroke "#a0c0ff" -draw "circle 8 8 8 2" -strip "$out/effect/flake.gif"
im -size 20x20 xc:none -fill "#c0e0ff" -stroke "#4080c0" -draw "circle 10 10 10 2" -strip "$out/effect/bubble1.gif"
im -size 12x12 xc:none -fill "#e0f0ff" -stroke "#4080c0" -draw "circle 6 6 6 1" -strip "$out/effect/bubble2.gif"
crlf_last > "$out/effect/snow.js" <<'JS'
<script>
(function () {
  var flakes = [];
  for (var i = 0; i < 24; ++i) {
    var f = document.createElement("img");
    f.src = "%JP0";
    f.style.position = "absolute";
    f.style.left = Math.floor(Math.random() * 400) + "px";
    f.style.top = Math.floor(Math.random() * 300) + "px";
    document.body.appendChild(f);
    flakes.push(f);
  }
  setInterval(function () {
    flakes.forEach(function (f) {
      var y = (parseInt(f.style.top, 10) + 2) % 300;
      f.style.top = y + "px";
    });
  }, 60);
})();
</script>
JS
crlf_last > "$out/effect/bubbles.js" <<'JS'
<script>
(function () {
  var pictures = ["%JP0", "%JP1"], bubbles = [];
  for (var i = 0; i < 16; ++i) {
    var b = document.createElement("img");
    b.src = pictures[i % 2];
    b.style.position = "absolute";
    b.style.left = Math.floor(Math.random() * 400) + "px";
    b.style.top = Math.floor(Math.random() * 300) + "px";
    document.body.appendChild(b);
    bubbles.push(b);
  }
  setInterval(function () {
    bubbles.forEach(function (b) {
      var y = parseInt(b.style.top, 10) - 1;
      b.style.top = (y < 0 ? 300 : y) + "px";
    });
  }, 50);
})();
</script>
JS
crlf > "$out/effect/effect.ini" <<'INI'
[Main]
EffectCount=3
[Effect0]
EffectName="None"
JSName=""
EffectPic=""
[Effect1]
EffectName="Snow"
JSName="snow.js"
EffectPic="flake.gif"
[Effect2]
EffectName="Bubbles"
JSName="bubbles.js"
EffectPic="bubble1.gif||bubble2.gif"
INI

# The e-card's message headers and its page part's headers.
crlf > "$out/header.ini" <<'HDR'
From: <Saved by the talking-head card>
Subject: A talking card
MIME-Version: 1.0
Content-Type: multipart/related; boundary="----=_NextPart_Parlamo"; type="text/html"

This is a multi-part message in MIME format.

------=_NextPart_Parlamo
Content-Type: text/html; charset="utf-8"
Content-Transfer-Encoding: quoted-printable
Content-Location: file:///wimbocard.htm

HDR

# The web links of the choice pages.
for kind in card tjm tps; do
  printf '[InternetShortcut]\r\nURL=https://www.example.org/talkinghead/%s/\r\n' "$kind" > "$out/parlamo_$kind.url"
done

# The card page's skins (desc/): skin names are letters and digits, so "11" is staged as
# "1-1.cnt" (its bitmaps keep the names the layout gives them). Each skin's text profile
# becomes its section of qvzoui.ini.
: > "$work/qvzoui-card.ini"
for skin in "1 1 QVZOCardMain" "txttb txttb QVZOCard_TextBar" "11 1-1 QVZOCard_ChCard" "12 1-2 QVZOCard_ChTjm" \
            "13 1-3 QVZOCard_ChTps" "14 1-4 QVZOCard_PrevCard" "51 5-1 CreateImageDialog" "52 5-2 CreateMessageDialog"; do
  set -- $skin
  "$skingen" "$here/desc/$2.desc" "$work" >/dev/null
  cp "$work/$1.cnt" "$out/content/$2.cnt"
  cp "$work/$1_bg.bmp" "$work/$1_fc.bmp" "$out/content/"
  { sed "s/^\[$1\]/[$3]/" "$work/$1.ini"; echo; } >> "$work/qvzoui-card.ini"
done
cp "$work/qvzoui-card.ini" "$out/qvzoui-card.ini"
# The drop-down lists of the page and of the text toolbar: the shared control skin under
# their names.
for name in listbar textbar; do
  sed "s/^skin controls\$/skin $name/" "$src/data/skins/controls.desc" > "$work/$name.desc"
  "$skingen" "$work/$name.desc" "$work" >/dev/null
  cp "$work/$name.cnt" "$work/${name}_bg.bmp" "$work/${name}_fc.bmp" "$out/content/"
done
# The choice pages' albums: the card album's panel and toolbar, the model and script
# albums' panel and toolbar, and the tiles under the two lists.
for pair in "album1 album-1" "album3 album-2" "toolbar1 toolbar_ll" "toolbar3 toolbar_l"; do
  set -- $pair
  "$skingen" "$src/data/album/$1.desc" "$work" >/dev/null
  cp "$work/$1.cnt" "$out/content/$2.cnt"
  cp "$work/$1_bg.bmp" "$work/$1_fc.bmp" "$out/content/"
done
for pair in "catbg album-bg-l" "thumbbg album-bg-r"; do
  set -- $pair
  "$skingen" "$src/data/album/$1.desc" "$work" >/dev/null
  cp "$work/$1_bg.bmp" "$out/content/$2.bmp"
done
