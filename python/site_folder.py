"""Prints where the interpreter looks for packages under an install prefix, relative to it:
Debian's own folder for /usr, its local one for /usr/local, the user's for ~/.local, and the
standard layout (lib/pythonX.Y/site-packages) for any other prefix."""
import os
import sys
import sysconfig

prefix = os.path.normpath(os.path.expanduser(sys.argv[1]))
for scheme in ("deb_system", "posix_local", "posix_user"):
    if scheme in sysconfig.get_scheme_names():
        relative = os.path.relpath(sysconfig.get_path("platlib", scheme), prefix)
        if relative.startswith("lib" + os.sep):
            print(relative)
            sys.exit(0)
print(os.path.join("lib", f"python{sysconfig.get_python_version()}", "site-packages"))
