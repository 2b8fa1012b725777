#!/usr/bin/env python3
"""scripts/check-floors over small trees made here: each case is a tree of
rooms, the includes its files make and the allow-list, and what the check
must answer."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-floors')

# Two floors: low below high; side stands on the floor of high, beside it.
# Only one file of stray/ is in a room, so the check looks into that folder.
FLOORS = '1 low low/ stray/known\n2 high high/\n2 side side/\n'

CASES = [
    # name, {file: [includes]}, allow-list lines, exit status, what stderr names
    ('an include down the floors passes',
     {'low/a.h': [], 'high/b.cpp': ['low/a.h']}, [], 0, None),
    ('an include up the floors fails',
     {'low/a.cpp': ['high/b.h'], 'high/b.h': []}, [], 1, 'low/a.cpp: includes high/b.h of room high'),
    ('a listed include up the floors passes',
     {'low/a.cpp': ['high/b.h'], 'high/b.h': []}, ['low/a.cpp high/b.h'], 0, None),
    ('a listed include that no longer goes up fails',
     {'low/a.cpp': [], 'high/b.h': []}, ['low/a.cpp high/b.h'], 1, 'no longer includes high/b.h'),
    ('rooms on one floor that include each other in a circle fail',
     {'high/b.h': [], 'high/b.cpp': ['side/c.h'], 'side/c.h': [], 'side/c.cpp': ['high/b.h']}, [], 1,
     'a circle between rooms: 2 units in 2 rooms'),
    ('rooms on one floor may include each other one way',
     {'high/b.cpp': ['side/c.h'], 'side/c.h': []}, [], 0, None),
    ('a file in no room fails',
     {'low/a.h': [], 'stray/d.cpp': ['low/a.h']}, [], 1, 'stray/d.cpp: in no room'),
]


def make_tree(root, files, allowed):
    with open(os.path.join(root, 'floors.txt'), 'w') as f:
        f.write(FLOORS)
    with open(os.path.join(root, 'floors-allowed.txt'), 'w') as f:
        f.write('# today\'s exceptions\n' + ''.join(line + '\n' for line in allowed))
    for path, includes in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), 'w') as f:
            f.write('#pragma once\n' + ''.join(f'#include "{i}"\n' for i in includes) + '#include <vector>\n')


class CheckFloors(unittest.TestCase):
    def test_cases(self):
        for name, files, allowed, status, says in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_tree(root, files, allowed)
                run = subprocess.run([sys.executable, CHECKER, '--root', root], capture_output=True, text=True)
                self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                if says:
                    self.assertIn(says, run.stderr)

    def test_figures_count_the_listed_includes_and_the_circle_they_make(self):
        files = {'low/a.h': [], 'low/a.cpp': ['high/b.h'], 'high/b.h': ['low/a.h']}
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files, ['low/a.cpp high/b.h'])
            run = subprocess.run([sys.executable, CHECKER, '--root', root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn('1 includes up the floors (1 listed)', run.stdout)
            self.assertIn('the largest circle between rooms: 2 units in 2 rooms (high 1, low 1)', run.stdout)
            listing = subprocess.run([sys.executable, CHECKER, '--root', root, '--list'], capture_output=True,
                                     text=True)
            self.assertEqual(listing.stdout, 'low/a.cpp high/b.h\n')

    def test_a_damaged_floors_file_is_refused(self):
        for floors in ['low low/\n', '1 low low/\n2 low high/\n', '1 low low/\n2 high low/\n']:
            with self.subTest(floors=floors), tempfile.TemporaryDirectory() as root:
                make_tree(root, {'low/a.h': []}, [])
                with open(os.path.join(root, 'floors.txt'), 'w') as f:
                    f.write(floors)
                run = subprocess.run([sys.executable, CHECKER, '--root', root], capture_output=True, text=True)
                self.assertEqual(run.returncode, 2, run.stdout + run.stderr)
                self.assertIn('floors.txt:', run.stderr)


if __name__ == '__main__':
    unittest.main()
