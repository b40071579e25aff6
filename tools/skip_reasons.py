#!/usr/bin/python3
"""Names each test a CTest run skipped and why, from the run's JUnit file
(ctest --output-junit): for a GoogleTest test the message of its skip, for
a script (exit status 77) its last line of output. Prints nothing when the
run skipped nothing.

  skip_reasons.py JUNIT_FILE
"""

import sys
import xml.etree.ElementTree as ElementTree


def reason(output):
    lines = [line.strip() for line in (output or "").splitlines() if line.strip()]
    for number, line in enumerate(lines):
        # GoogleTest: "file:line: Skipped", then the message.
        if line.endswith(": Skipped") and number + 1 < len(lines):
            return lines[number + 1]
    return lines[-1] if lines else "(no output)"


def main():
    try:
        root = ElementTree.parse(sys.argv[1]).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"no list of skipped tests: {error}")
        return 1
    skipped = [case for case in root.iter("testcase") if case.find("skipped") is not None
               and case.get("status") == "notrun"]
    if skipped:
        print(f"Skipped on this machine ({len(skipped)}):")
    for case in skipped:
        out = case.find("system-out")
        print(f"  {case.get('name')}: {reason(out.text if out is not None else '')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
