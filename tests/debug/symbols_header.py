#!/usr/bin/env python3
"""Writes a C++ header of a program's symbols from nm's output:
symbols_header.py NM OBJECT NAMESPACE HEADER."""
import subprocess
import sys

nm, obj, namespace, header = sys.argv[1:5]
lines = subprocess.run([nm, obj], check=True, capture_output=True, text=True).stdout.splitlines()
with open(header, "w") as out:
    out.write("// Made by symbols_header.py from %s.\n#pragma once\n#include <cstdint>\n\n" % obj.split("/")[-1])
    out.write("namespace %s {\n" % namespace)
    for line in lines:
        parts = line.split()
        if len(parts) == 3 and parts[2].replace("_", "").isalnum() and not parts[2].startswith("."):
            out.write("constexpr uint32_t %s = 0x%s;\n" % (parts[2], parts[0]))
    out.write("}  // namespace %s\n" % namespace)
