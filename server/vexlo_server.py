#!/usr/bin/python3
"""Starts the Vexlo reference sync service; see README.md for the options."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from vexlo_service.app import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
