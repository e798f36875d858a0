#!/usr/bin/env python3
"""Writes the synonyms database from the WordNet data files.

Usage: build-synonyms-db.py <wordnet data folder> <output file>

Tables: words (wordid, lemma unique without regard to letter case), senses (wordid, synsetid)
and synsets (synsetid, pos). Lemmas are written with blanks in place of underscores and without
the adjective position markers.
"""

import os
import re
import sqlite3
import sys

POS_FILES = ("noun", "verb", "adj", "adv")
MARKER = re.compile(r"\([a-z]+\)$")


def synsets(path):
    with open(path, encoding="utf-8", errors="replace") as data:
        for line in data:
            if line.startswith("  "):
                continue  # the licence header
            fields = line.split()
            if len(fields) < 4:
                continue
            pos = fields[2]
            count = int(fields[3], 16)
            lemmas = []
            for i in range(count):
                word = fields[4 + 2 * i]
                lemmas.append(MARKER.sub("", word).replace("_", " "))
            yield pos, lemmas


def main():
    folder, output = sys.argv[1], sys.argv[2]
    temporary = output + ".part"
    if os.path.exists(temporary):
        os.remove(temporary)
    db = sqlite3.connect(temporary)
    db.executescript(
        """
        CREATE TABLE words (wordid INTEGER PRIMARY KEY, lemma TEXT NOT NULL UNIQUE COLLATE NOCASE);
        CREATE TABLE synsets (synsetid INTEGER PRIMARY KEY, pos TEXT NOT NULL);
        CREATE TABLE senses (wordid INTEGER NOT NULL, synsetid INTEGER NOT NULL,
                             PRIMARY KEY (wordid, synsetid));
        """
    )
    word_ids = {}
    synset_id = 0
    for name in POS_FILES:
        for pos, lemmas in synsets(os.path.join(folder, "data." + name)):
            synset_id += 1
            db.execute("INSERT INTO synsets VALUES (?, ?)", (synset_id, pos))
            for lemma in lemmas:
                key = lemma.lower()
                if key not in word_ids:
                    word_ids[key] = len(word_ids) + 1
                    db.execute("INSERT INTO words VALUES (?, ?)", (word_ids[key], lemma))
                db.execute("INSERT OR IGNORE INTO senses VALUES (?, ?)", (word_ids[key], synset_id))
    db.execute("CREATE INDEX senses_synset ON senses (synsetid)")
    db.commit()
    db.close()
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
