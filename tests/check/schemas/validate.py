#!/usr/bin/env python3
"""Validates a JSON document against a JSON Schema: validate.py SCHEMA DOCUMENT.
Exit status 0 when it is valid, 1 with the errors when not, 77 when the
validator (Debian package python3-jsonschema) is missing."""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("validate.py: python3-jsonschema is not installed", file=sys.stderr)
    sys.exit(77)

with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
with open(sys.argv[2], encoding="utf-8") as f:
    document = json.load(f)
validator = jsonschema.validators.validator_for(schema)(schema)
errors = sorted(validator.iter_errors(document), key=lambda e: list(e.absolute_path))
for error in errors:
    print("/".join(str(p) for p in error.absolute_path) + ": " + error.message, file=sys.stderr)
sys.exit(1 if errors else 0)
