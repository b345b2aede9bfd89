#!/usr/bin/env bash
# The web remote's protection, against the real program with the simulated
# player, with curl on loopback: nothing of the API without a paired token, no
# code before the PC's user opens pairing, a ticket that pairs once, no
# foreign Host, no cross-site request (refused before the rate limit), a
# lock-out of all loopback after five wrong codes, no large body, a burst that
# leaves the server answering with its threads bounded, 32 idle connections
# from one address that keep nobody else out, event streams that leave no
# memory behind, a first request due within 10 s, and nothing at all for a
# peer outside the allowed list. Pairing opens the tray's "Pair a Phone..."
# and reads its QR code off the screen; the code is never in the debug output.
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.bash"
source "$here/weblib.bash"
e2e_setup "$build" webapi
ART="$build/artefacts"
mkdir -p "$ART"

port=28765
base="http://127.0.0.1:$port"
origin="Origin: $base"
printf '\xef\xbb\xbf[Lang]\r\nId=en\r\n[WebRemote]\r\nPort=%s\r\nAddress=127.0.0.1\r\nAllow=127.0.0.1 127.0.0.2 127.0.0.5\r\n' "$port" \
  >"$SETTINGS/Option.ini"

listening() { [ "$(ss -Hltn "sport = :$port" 2>/dev/null | grep -c .)" -ge 1 ]; }
# The status of one request; curl's own arguments follow the path. Each
# answer is kept for the check against the API's description at the end.
mkdir -p "$WORK/answers"
touch "$WORK/answers/list"
status() {
  local path=$1 method=GET code n
  shift
  [[ " $* " == *" -d "* || " $* " == *" --data-binary "* ]] && method=POST
  [[ " $* " =~ \ -X\ ([A-Z]+)\  ]] && method=${BASH_REMATCH[1]}
  [[ " $* " == *" -I "* || " $* " == *" --head "* ]] && method=HEAD
  code=$(curl -s -o "$WORK/body" -D "$WORK/headers" -w '%{http_code}' --max-time 10 "$@" "$base$path")
  n=$(($(wc -l <"$WORK/answers/list") + 1))
  cp "$WORK/body" "$WORK/answers/$n.body" 2>/dev/null || : >"$WORK/answers/$n.body"
  printf '%s\t%s\t%s\t%s\n' "$method" "$path" "$code" "$(sed -n 's/^[Cc]ontent-[Tt]ype: *\([^;\r]*\).*/\1/p' "$WORK/headers")" \
    >>"$WORK/answers/list"
  echo "$code"
}
json() { python3 -c "import json,sys; print(json.load(open('$WORK/body'))$1)"; }
# The id of the item named $1 in the body's list.
item_id() { python3 -c "import json,sys; print(next(i['id'] for i in json.load(open('$WORK/body'))['items'] if i['name'] == sys.argv[1]))" "$1"; }

check "nothing else holds port $port" '! listening'
check "the player comes up" 'start_player "$build"'
# The program's debug lines, to show that no pairing code is among them.
WINEDEBUG=-all,+debugstr wine "$WORK/Kolibrix.exe" >/dev/null 2>"$WORK/debug.log" &
APP_PID=$!
check "Kolibrix comes up" '[ "$(ctl wait-app 20000)" = 1 ]'
for i in $(seq 100); do listening && break; sleep 0.1; done
check "it listens on 127.0.0.1:$port" listening

check "the page is public, with its security headers" \
  '[ "$(status /)" = 200 ] && grep -qi "^content-security-policy: default-src .self." "$WORK/headers" &&
   grep -qi "^x-content-type-options: nosniff" "$WORK/headers"'
check "no token: 401 with no-store" \
  '[ "$(status /api/state)" = 401 ] && grep -qi "^cache-control: no-store" "$WORK/headers"'
check "a forged token: 401" '[ "$(status /api/state -H "Authorization: Bearer 0123456789abcdef0123456789abcdef")" = 401 ]'
check "a foreign Host (DNS rebinding): 403" '[ "$(status / -H "Host: evil.example:$port")" = 403 ]'
check "the right Host on another port: 403" '[ "$(status / -H "Host: 127.0.0.1:80")" = 403 ]'
check "localhost is this machine: 200" '[ "$(status / -H "Host: localhost:$port")" = 200 ]'

check "a device's ask makes no code: 202, then any code is refused" \
  '[ "$(status /api/pair/request -X POST -H "$origin" -d "{}")" = 202 ] && [ "$(json "[\"asked\"]")" = True ] &&
   [ "$(status /api/pair -X POST -H "$origin" -d "{\"code\":\"123456\"}")" = 403 ]'
caption=$(sed -n 's/^Caption=Pair a Phone/&/p' "$SETTINGS/Langs/en.lng" | cut -d= -f2 | tr -d '\r')
check "the tray's Pair a Phone opens the pairing window" 'web_open_pairing "$ART/webapi-pair" "$caption"'
link=$(web_read_qr "$ART/webapi-pair-screen.png")
ticket=${link##*#pair=}
check "its QR code holds this address and a ticket ($link)" '[[ "$link" =~ ^$base/#pair=[0-9a-f]{32}$ ]]'
check "a cross-origin pairing is refused: 403" \
  '[ "$(status /api/pair -X POST -H "Origin: http://evil.example" -d "{\"ticket\":\"$ticket\"}")" = 403 ]'
check "pairing with the ticket: 200, a token and a strict HttpOnly cookie" \
  '[ "$(status /api/pair -X POST -H "$origin" -d "{\"ticket\":\"$ticket\",\"name\":\"curl\"}")" = 200 ] &&
   grep -qi "^set-cookie: kx_token=[0-9a-f]\{32\}; HttpOnly; SameSite=Strict" "$WORK/headers"'
token=$(json "[\"token\"]" 2>/dev/null)
auth="Authorization: Bearer $token"
check "the ticket pairs once only: 403" \
  '[ "$(status /api/pair -X POST -H "$origin" -d "{\"ticket\":\"$ticket\"}")" = 403 ]'
check "only the token's hash is stored" \
  '[ "$(grep -c "$token" "$SETTINGS/Settings/WebDevices.ini")" = 0 ] &&
   grep -q "^Hash=$(printf %s "$token" | sha256sum | cut -c1-64)" "$SETTINGS/Settings/WebDevices.ini"'
check "with the token: the state" '[ "$(status /api/state -H "$auth")" = 200 ] && [ "$(json "[\"player\"]")" = True ]'
check "the cookie works as well" '[ "$(status /api/actions -b "kx_token=$token")" = 200 ]'

check "PlayPause runs: 202" \
  '[ "$(status /api/action -X POST -H "$auth" -H "$origin" -d "{\"action\":\"PlayPause\"}")" = 202 ]'
check "and the player plays" 'wait_player "[ \"\$P_STATE\" = 1 ] && [ \"\$P_TRACK\" != 0 ]"'
track=$P_TRACK
check "NextTrack runs: 202" \
  '[ "$(status /api/action -X POST -H "$auth" -H "$origin" -d "{\"action\":\"NextTrack\"}")" = 202 ]'
check "and the player moved on" 'wait_player "[ -n \"\$P_TRACK\" ] && [ \"\$P_TRACK\" != \"$track\" ]"'
check "a cross-origin action is refused: 403" \
  '[ "$(status /api/action -X POST -H "$auth" -H "Origin: http://evil.example" -d "{\"action\":\"NextTrack\"}")" = 403 ]'
check "an action the network may not run: 403" \
  '[ "$(status /api/action -X POST -H "$auth" -d "{\"action\":\"RunScript\\tcalc.exe\"}")" = 403 ]'
check "an unknown action: 400" '[ "$(status /api/action -X POST -H "$auth" -d "{\"action\":\"NoSuchThing\"}")" = 400 ]'
check "a body over 4 KB: 413" \
  '[ "$(status /api/action -X POST -H "$auth" -H "Expect:" --data-binary "{\"action\":\"$(head -c 5000 /dev/zero | tr "\0" x)\"}")" = 413 ]'

# Each request starts afresh: a 413 after a HEAD on the same connection still has its body.
fresh=$(python3 - "$port" <<'PY'
import socket, sys
port = int(sys.argv[1])
s = socket.create_connection(("127.0.0.1", port), timeout=5)
host = b"Host: 127.0.0.1:%d\r\n" % port
s.sendall(b"HEAD / HTTP/1.1\r\n" + host + b"\r\n")
head = s.recv(4096)
s.sendall(b"POST /api/action HTTP/1.1\r\n" + host + b"Content-Length: 5000\r\n\r\n" + b"x" * 5000)
answer = b""
while b"too large" not in answer:
    chunk = s.recv(4096)
    if not chunk:
        break
    answer += chunk
print(head.startswith(b"HTTP/1.1 200") and answer.startswith(b"HTTP/1.1 413") and b"too large" in answer)
PY
)
check "after a HEAD on the same connection a 413 comes with its body ($fresh)" '[ "$fresh" = True ]'

# The event stream: the state at once, and again when the player changes.
curl -s -N --max-time 6 -H "$auth" "$base/api/events" >"$WORK/events" 2>/dev/null &
events=$!
sleep 1.5
status /api/action -X POST -H "$auth" -d '{"action":"Volume","params":["=37"]}' >/dev/null
wait "$events"
check "the event stream sends the state, then the change ($(grep -c '^event: state' "$WORK/events") events)" \
  '[ "$(grep -c "^event: state" "$WORK/events")" -ge 2 ] && grep -q "\"volume\":37" "$WORK/events"'

check "the action lists come in the phone's language" \
  '[ "$(status "/api/actions?lang=en" -H "$auth")" = 200 ] && en=$(json "[\"groups\"][0][\"name\"]") &&
   [ "$(status /api/actions -H "$auth" -H "Accept-Language: ja-JP")" = 200 ] && ja=$(json "[\"groups\"][0][\"name\"]") &&
   [ -n "$en" ] && [ "$en" != "$ja" ]'

# Choosing what plays: a search, a playlist's page, a track within it, the position.
check "a search by album finds the album Night Ferry's tracks, by song name the one song" \
  '[ "$(status "/api/search?q=Night%20Fer&field=albums" -H "$auth")" = 200 ] && [ "$(json "[\"total\"]")" -ge 2 ] &&
   [ "$(status "/api/search?q=Night%20Fer&field=songs" -H "$auth")" = 200 ] && [ "$(json "[\"total\"]")" = 1 ] &&
   found=$(json "[\"items\"][0][\"id\"]") && [ "$(json "[\"items\"][0][\"name\"]")" = "Night Ferry" ]'
check "playing it from the search plays it" \
  '[ "$(status /api/play -X POST -H "$auth" -d "{\"track\":\"$found\"}")" = 200 ] &&
   wait_player "[ \"\$P_NAME\" = \"Night Ferry\" ] && [ \"\$P_STATE\" = 1 ]"'
check "a page past the limit is refused by name" \
  '[ "$(status "/api/search?q=a&limit=51" -H "$auth")" = 400 ] && [ "$(json "[\"field\"]")" = limit ]'
check "the playlists: the library first, a smart one told apart" \
  '[ "$(status /api/playlists -H "$auth")" = 200 ] && [ "$(json "[\"items\"][0][\"kind\"]")" = library ] &&
   json "[\"items\"]" | grep -q "smart" && list=$(item_id Seaside)'
check "a page of Seaside's tracks, and its third played within it" \
  '[ "$(status "/api/playlists/$list/tracks?offset=2&limit=1" -H "$auth")" = 200 ] &&
   third=$(json "[\"items\"][0][\"id\"]") && name=$(json "[\"items\"][0][\"name\"]") &&
   [ "$(status /api/play -X POST -H "$auth" -d "{\"playlist\":\"$list\",\"track\":\"$third\"}")" = 200 ] &&
   wait_player "[ \"\$P_NAME\" = \"$name\" ] && [ \"\$P_PLAYLIST\" = Seaside ]"'
check "an unknown playlist: 404" '[ "$(status /api/playlists/00000000000000AB/tracks -H "$auth")" = 404 ]'
check "the position set to 1:00 (55-65 s)" \
  '[ "$(status /api/position -X POST -H "$auth" -d "{\"seconds\":60}")" = 200 ] &&
   wait_player "[ \"\${P_POSITION:-0}\" -ge 55 ] && [ \"\$P_POSITION\" -le 65 ]"'
check "the description is served" '[ "$(status /api/openapi.json)" = 200 ] && [ "$(json "[\"openapi\"]")" = 3.1.0 ]'

# The used ticket was one wrong guess of loopback's; four wrong codes from
# 127.0.0.2 make five, which lock all of loopback out, 127.0.0.1 too.
wrong=""
for i in 1 2 3 4; do
  wrong+=$(status /api/pair -X POST --interface 127.0.0.2 -d '{"code":"000000x"}')" "
done
check "four wrong codes from 127.0.0.2: 403 each ($wrong)" '[ "$wrong" = "403 403 403 403 " ]'
check "then loopback is locked out, 127.0.0.1 too: 429" \
  '[ "$(status /api/pair -X POST -d "{\"code\":\"000000\"}")" = 429 ] &&
   [ "$(status /api/pair/request -X POST -d "{}")" = 429 ]'
check "no pairing code was written to the debug output" \
  '[ "$(grep -ci "pairing code\|$ticket" "$WORK/debug.log")" = 0 ]'

check "HEAD /api/events answers at once: 405" \
  '[ "$(status /api/events -I -H "$auth")" = 405 ]'
forged=""
for i in $(seq 200); do forged+=$(status /api/state -H "$auth" -H "Sec-Fetch-Site: cross-site")$'\n'; done
check "200 cross-site GETs are refused ($(grep -c 403 <<<"$forged") of 200) and spend none of the rate limit" \
  '[ "$(grep -c "^403$" <<<"$forged")" = 200 ] && [ "$(status /api/state -H "$auth")" = 200 ]'

out=$(curl -s -o /dev/null -w '%{http_code}' --max-time 5 --interface 127.0.0.3 "$base/" 2>&1)
check "a peer from 127.0.0.3 (not allowed) gets nothing (got ${out:-nothing})" '[ "$out" = 000 ]'

idle_threads=$(e2e_threads)
for i in $(seq 2000); do printf 'url = "%s"\noutput = "/dev/null"\n' "$base/api/state"; done >"$WORK/burst.cfg"
sample_threads() { while [ ! -e "$WORK/stop-threads" ]; do e2e_threads; sleep 0.2; done >"$WORK/threads"; }
rm -f "$WORK/stop-threads"
sample_threads &
sampler=$!
start=$(date +%s%N)
curl -s -Z --parallel-max 48 -K "$WORK/burst.cfg" -H "$auth" -w '%{http_code}\n' --max-time 30 \
  >"$WORK/burst" 2>/dev/null
ms=$((($(date +%s%N) - start) / 1000000))
touch "$WORK/stop-threads"
wait "$sampler"
peak=$(sort -n "$WORK/threads" | tail -1)
ok=$(grep -c '^200$' "$WORK/burst") limited=$(grep -c '^429$' "$WORK/burst") refused=$(grep -c '^000$' "$WORK/burst")
echo "     burst of 2000 in $ms ms: $ok answered, $limited rate-limited, $refused connections refused;" \
  "threads $idle_threads idle, $peak at most"
check "the burst was rate-limited" '[ "$limited" -gt 0 ] && [ "$ok" -gt 0 ]'
check "threads stayed bounded ($peak, idle $idle_threads)" '[ "$peak" -le $((idle_threads + 4)) ]'
sleep 1
check "a second later the server answers loopback again" \
  '[ "$(status /api/state -H "$auth" --interface 127.0.0.2)" = 200 ]'
check "Kolibrix still runs" '[ "$(ctl count-app)" = 1 ]'

# Thirty-two idle connections from 127.0.0.5: loopback's six places go to the
# newest, and 127.0.0.1 still gets an answer, while a paired event stream stays.
curl -s -N --max-time 20 -H "$auth" "$base/api/events" >"$WORK/held-events" 2>/dev/null &
held_events=$!
sleep 1
held=$(python3 - "$port" <<'PY'
import socket, sys, time
port = int(sys.argv[1])
held = []
for _ in range(32):
    try:
        held.append(socket.create_connection(("127.0.0.1", port), timeout=5, source_address=("127.0.0.5", 0)))
    except OSError:
        pass
time.sleep(0.5)
peer = socket.create_connection(("127.0.0.1", port), timeout=5)
peer.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % port)
print(peer.recv(9) == b"HTTP/1.1 ")
PY
)
kill "$held_events" 2>/dev/null
wait "$held_events" 2>/dev/null
check "with 32 idle connections from 127.0.0.5, 127.0.0.1 still gets an answer ($held)" '[ "$held" = True ]'
check "and the paired event stream was not dropped for them" '[ "$(grep -c "^event: state" "$WORK/held-events")" -ge 1 ]'

# Event streams opened and closed while the player idles leave nothing behind.
streams() {
  python3 - "$port" "$token" "$1" <<'PY'
import socket, sys, time
port, token, count = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
request = b"GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nAuthorization: Bearer %s\r\n\r\n" % (port, token.encode())
done, deadline = 0, time.monotonic() + 60
while done < count and time.monotonic() < deadline:
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.sendall(request)
        first = s.recv(4096)  # the status line: a stream, or the rate limit's 429
        stream = first.startswith(b"HTTP/1.1 200")
        while stream and b"event: state" not in first:
            chunk = s.recv(4096)
            stream, first = bool(chunk), first + chunk
    done += stream
    time.sleep(0 if stream else 0.1)
print(done)
PY
}
streams 100 >/dev/null
sleep 1
rss_before=$(e2e_rss_kb)
opened=$(streams 500)
sleep 1
rss_after=$(e2e_rss_kb)
echo "     resident memory around $opened event streams: $rss_before kB before, $rss_after kB after"
check "500 event streams opened and closed ($opened) leave the memory flat (+$((rss_after - rss_before)) kB)" \
  '[ "$opened" = 500 ] && [ $((rss_after - rss_before)) -lt 128 ]'

# A peer that sends half a request and then nothing is let go after the 10 s the first request has.
python3 - "$port" >"$WORK/idle" <<'PY' &
import socket, sys, time
peer = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=90)
peer.sendall(b"GET / HTTP/1.1\r\n")
start = time.monotonic()
try:
    closed = peer.recv(1) == b""
except socket.timeout:
    closed = False
except OSError:
    closed = True
print(closed, round(time.monotonic() - start))
PY
idle=$!

curl -s -N --max-time 8 -H "$auth" "$base/api/events" >"$WORK/events" 2>/dev/null &
events=$!
sleep 1
ctl player-quit 10000 >/dev/null 2>&1
wait "$events"
check "the pages learn that the player quit" \
  'grep -q "\"player\":false" "$WORK/events" && [ "$(status /api/state -H "$auth")" = 200 ] && [ "$(json "[\"player\"]")" = False ]'
wait "$idle"
read -r closed after <"$WORK/idle"
check "a peer that went quiet mid-request is let go after 10 s (${after:-?} s)" \
  '[ "$closed" = True ] && [ "$after" -ge 8 ] && [ "$after" -le 20 ]'

check "every answer fits docs/openapi.json ($(wc -l <"$WORK/answers/list") answers)" \
  'web_check_answers "$here/../../docs/openapi.json" "$WORK/answers"'

e2e_finish
