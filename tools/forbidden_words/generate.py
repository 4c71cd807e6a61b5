#!/usr/bin/env python3
"""Builds data/text/forbidden_words.txt, the nickname check's forbidden-word list.

The list is our own: stems of Korean, English, French, German, Polish, Spanish, Italian and Dutch
insults combined with the endings, prefixes and letter swaps players use to slip past a filter.
The output is deterministic (no randomness, fixed order) and its shape is checked before writing:
3,651 entries, 32 single characters, 33 entries with a space, lengths 1 to 17.

    python3 tools/forbidden_words/generate.py [output]
"""
import sys
import unicodedata
from pathlib import Path

TOTAL = 3651
HANGUL_ONLY = 3109
MIXED = 180
LATIN = 350

# Single syllables rare enough in real names that rejecting any name containing them costs little.
SINGLE_SYLLABLES = [
    "좆", "좇", "졷", "씹", "씝", "썅", "쌲", "쉑", "쉨", "뷁", "븅", "빻", "뇬", "즤", "쓉",
    "쒸", "띱", "믜", "븽", "쌰", "좄", "졶", "좢", "썁", "냬", "썌", "좡", "싑", "뵹",
]
SINGLE_LETTER = "ㅗ"  # the raised-finger jamo
SINGLE_CJK = "凸"
BACKSLASH = "\\"

HANGUL_ROOTS = [
    "씨발", "시발", "씨팔", "시팔", "씌발", "쓰발", "씨빨", "십발", "씨바", "시바", "씨부랄", "시부랄",
    "개새끼", "개새기", "개색기", "개색끼", "개세끼", "개쌔끼", "개시키", "개섀끼", "개같", "개년",
    "병신", "븅신", "빙신", "병싄", "등신", "머저리", "찐따", "쪼다", "얼간이", "멍청이",
    "미친", "미췬", "미칀", "존나", "졸라", "존내", "좆같", "좆까", "좆밥", "좆나",
    "닥쳐", "꺼져", "엿먹어", "지랄", "염병", "썅놈", "썅년", "쌍놈", "쌍년", "호로",
    "후레", "니애미", "느금마", "니미", "애미", "애비", "느개비", "니기미", "씹새", "씹년",
    "씹놈", "걸레", "창녀", "보지", "자지", "꼴통", "또라이", "돌아이", "틀딱", "급식충",
]
HANGUL_SUFFIXES = [
    "", "아", "야", "놈", "년", "새끼", "같은", "같네", "같아", "들", "짓", "하네", "하냐", "질",
    "이", "이냐", "이다", "임", "맞네", "스럽네", "인가", "인데", "이네", "새", "색", "쉑",
    "ㅋㅋ", "ㅋㅋㅋ", "ㅎㅎ", "요", "여", "다", "네", "냐", "라", "군", "구나", "네요",
]
HANGUL_PREFIXES = ["개", "왕", "상", "씹", "좆", "존나", "완전", "진짜", "극", "핵"]
JAMO_ABBREVIATIONS = [
    "ㅅㅂ", "ㅆㅂ", "ㅂㅅ", "ㅄ", "ㅈㄹ", "ㅁㅊ", "ㄱㅅㄲ", "ㅅㄲ", "ㅈㄴ", "ㅗㅗ", "ㅗㅗㅗ", "ㅈ같",
    "ㅆㄹㄱ", "ㄴㄱㅁ", "ㄷㅊ", "ㄲㅈ", "ㅂㅅㄴ", "ㅅㅂㄴ", "ㅅㅂㄹㅁ", "ㅈㅂ",
]
HANGUL_SPACED = [
    "개 새끼", "씨 발", "시 발", "병 신", "미친 놈", "미친 년", "개 같은", "좆 같네", "니 애미",
    "느 금마", "엿 먹어", "꺼 져", "닥 쳐", "존 나", "지 랄", "염 병", "개 새기", "씨 팔", "병 싄",
    "애미 없는",
]

# Hangul written with digits or Latin letters standing for syllables.
MIXED_STEMS = [
    "씨8", "시8", "씨1발", "시1발", "18놈", "18년", "개18", "c발", "C발", "ㅆ1발", "병1신", "븅1신",
    "개새77", "개새ㄲl", "존나2", "ㅅ1발", "씨8새", "10새", "10새끼", "개sㅐ끼", "뱡sin", "ㅈ같ㄴr",
    "2ㅅㅂ", "ㅂ1ㅅ", "sibal놈", "ssibal년", "미친x", "지랄1", "엿머거2", "꺼G",
]
MIXED_SUFFIXES = ["", "아", "야", "놈", "년", "새끼", "들", "짓"]

# Stems that also sit inside ordinary words (computer, unique, catering) are left out.
LATIN_ROOTS = [
    # English
    "fuck", "fuk", "fucker", "motherfucker", "shit", "bullshit", "bitch", "bastard", "cunt", "dick",
    "dickhead", "cock", "cocksucker", "pussy", "asshole", "arsehole", "whore", "slut", "wanker", "twat",
    "bollocks", "prick", "douche", "douchebag", "jackass", "dumbass", "retard", "skank", "tosser",
    "bellend", "knobhead", "shithead", "dipshit", "horseshit", "goddamn", "damnit", "bugger", "cumshot",
    "blowjob", "handjob", "dildo", "porn", "porno", "nazi", "hitler", "rapist", "pedo", "incest",
    # French
    "merde", "putain", "connard", "connasse", "salope", "encule", "enculer", "batard", "niquer", "couille", "bordel", "Enfoire", "Pouffiasse",
    # German
    "Scheisse", "Scheiße", "Arschloch", "Hurensohn", "Fotze", "Wichser", "Schlampe", "Missgeburt",
    "Spast", "Pisser", "ficken",
    # Polish
    "kurwa", "chuj", "pierdole", "jebac", "skurwysyn", "spierdalaj", "pizda", "kutas", "debil",
    "zjeb", "Cipa",
    # Spanish and Italian
    "puta", "mierda", "cabron", "pendejo", "joder", "coño", "gilipollas", "maricon", "cazzo",
    "stronzo", "vaffanculo", "puttana", "troia", "minchia", "coglione",
    # Dutch
    "klootzak", "godverdomme", "kanker", "hoer", "kankerlijer",
]
LATIN_SUFFIXES = ["", "s", "er", "ing", "ed", "y", "ers", "face", "hole"]
LEET = str.maketrans({"a": "4", "e": "3", "i": "1", "o": "0", "s": "5"})
LATIN_SPACED = [
    "son of a bitch", "mother fucker", "fuck you", "fuck off", "piece of shit", "eat shit", "fils de pute",
    "va te faire", "du arsch", "hijo de puta", "kurwa mac", "suck my dick", "jerk off",
]
LATIN_LONGEST = "motherfuckingcunt"  # 17 characters, the longest entry

SYMBOLS = [
    BACKSLASH, SINGLE_CJK, "ⓕⓤⓒⓚ", "ⒻⓊⒸⓀ", "ⓢⓗⓘⓣ", "ⓑⓘⓣⓒⓗ", "ⓓⓘⓒⓚ", "ⓒⓤⓝⓣ", "ⓟⓤⓢⓢⓨ",
    "ｆｕｃｋ", "ｓｈｉｔ", "凸凸",
]


def is_hangul(ch):
    return "HANGUL" in unicodedata.name(ch, "")


def take(candidates, count, seen, accept):
    out = []
    for c in candidates:
        if len(out) == count:
            break
        if c in seen or not accept(c):
            continue
        seen.add(c)
        out.append(c)
    if len(out) != count:
        raise SystemExit(f"only {len(out)} of {count} entries could be made")
    return out


def hangul_candidates():
    for j in JAMO_ABBREVIATIONS:
        yield j
    for r in HANGUL_ROOTS:
        for s in HANGUL_SUFFIXES:
            yield r + s
    for p in HANGUL_PREFIXES:
        for r in HANGUL_ROOTS:
            yield p + r
    for p in HANGUL_PREFIXES:
        for r in HANGUL_ROOTS:
            for s in HANGUL_SUFFIXES[1:]:
                yield p + r + s


def mixed_candidates():
    for s in MIXED_SUFFIXES:
        for m in MIXED_STEMS:
            yield m + s


def latin_candidates():
    yield LATIN_LONGEST
    for s in LATIN_SUFFIXES:
        for r in LATIN_ROOTS:
            yield r + s
    for s in LATIN_SUFFIXES:
        for r in LATIN_ROOTS:
            yield (r + s).lower().translate(LEET)


def build():
    seen = set()
    singles = SINGLE_SYLLABLES + [SINGLE_LETTER]
    seen.update(singles)
    multi = lambda c: 2 <= len(c) <= 17 and " " not in c
    hangul_only = lambda c: multi(c) and all(is_hangul(ch) for ch in c)
    hangul = singles + take(HANGUL_SPACED, len(HANGUL_SPACED), seen, lambda c: True)
    hangul += take(hangul_candidates(), HANGUL_ONLY - len(hangul), seen, hangul_only)
    mixed = take(mixed_candidates(), MIXED, seen,
                 lambda c: multi(c) and any(is_hangul(ch) for ch in c) and any(ch.isascii() for ch in c))
    lowered = set()

    def latin_ok(c):
        key = c.lower()
        if not multi(c) or len(c) < 4 or key in lowered:
            return False
        lowered.add(key)
        return True

    latin = take(LATIN_SPACED, len(LATIN_SPACED), seen, lambda c: lowered.add(c) or True)
    latin += take(latin_candidates(), LATIN - len(latin), seen, latin_ok)
    symbols = take(SYMBOLS, len(SYMBOLS), seen, lambda c: True)
    return hangul + mixed + latin + symbols


def check(entries):
    assert len(entries) == TOTAL, len(entries)
    assert len(set(entries)) == TOTAL
    singles = [e for e in entries if len(e) == 1]
    assert len(singles) == 32, len(singles)
    assert sum(1 for e in entries if " " in e) == 33
    lengths = [len(e) for e in entries]
    assert min(lengths) == 1 and max(lengths) == 17, (min(lengths), max(lengths))
    assert all("\n" not in e and "\r" not in e and e == e.strip() for e in entries)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "data/text/forbidden_words.txt"
    entries = build()
    check(entries)
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text("".join(e + "\n" for e in entries), encoding="utf-8")
    print(f"{out}: {len(entries)} entries")


if __name__ == "__main__":
    main()
