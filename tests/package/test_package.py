"""The Debian packages as a distribution takes them: lintian, hardening, debug symbols apart,
licence and version, on the packages built once in the build's package/ directory."""
import glob
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import quarntest as q  # noqa: E402


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def only(pattern):
    found = glob.glob(pattern)
    assert len(found) == 1, (pattern, found)
    return found[0]


def check_lintian(source, out):
    """Lintian finds nothing in the source and binary packages but the tags it is told to pass
    over, and every one of those says why."""
    # Shown, the overrides would count for --fail-on: any tag line but theirs fails instead.
    done = subprocess.run(["lintian", "--pedantic", "--info", "--display-experimental",
                           "--show-overrides", only(os.path.join(out, "quarn_*.changes"))],
                          capture_output=True, text=True)
    shown = done.stdout.splitlines()
    tags = [line for line in shown if re.match(r"[A-Z]: ", line) and line[0] not in "ON"]
    assert done.returncode == 0 and not tags, done.stdout + done.stderr
    for overrides in glob.glob(os.path.join(source, "debian", "**", "*lintian-overrides"),
                               recursive=True):
        with open(overrides) as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines):
            if line and not line.startswith("#"):
                assert number > 0 and lines[number - 1].startswith("# "), \
                    "%s:%d: an override without its reason" % (overrides, number + 1)
                # By its package and tag: what follows may be a pattern.
                overridden = "O: %s: %s" % re.match(r"([^:]+): (\S+)", line).groups()
                assert any(tag == overridden or tag.startswith(overridden + " ")
                           for tag in shown), "%s:%d: not shown as an override: %s" \
                    % (overrides, number + 1, done.stdout)


def check_hardening(program, log):
    """Debian's hardened flags reach every compile, and the program shows them."""
    dynamic = run("readelf", "-d", program)
    assert re.search(r"\(FLAGS_1\)\s+Flags:.*\bNOW\b.*\bPIE\b", dynamic), dynamic
    assert "GNU_RELRO" in run("readelf", "-lW", program)
    assert "__stack_chk_fail" in run("nm", "-D", program)
    compiles = [line for line in log.splitlines() if re.search(r"\s-c\s\S+\.cpp$", line)]
    assert compiles, "the build log shows no compile line"
    for line in compiles:
        for flag in ("-O2", "-D_FORTIFY_SOURCE=2", "-fstack-protector-strong",
                     "-ffile-prefix-map="):
            assert flag in line, "%s missing from: %s" % (flag, line)


def check_debug_symbols(program, dbgsym):
    """The program is stripped; its debug information is in the -dbgsym package."""
    sections = run("readelf", "-SW", program)
    assert ".symtab" not in sections and ".debug_info" not in sections, sections
    build_id = re.search(r"Build ID: ([0-9a-f]{40})", run("readelf", "-n", program)).group(1)
    wanted = "./usr/lib/debug/.build-id/%s/%s.debug" % (build_id[:2], build_id[2:])
    assert wanted in run("dpkg-deb", "-c", dbgsym), wanted


def licence_words(text):
    return re.sub(r"\s+", " ", text.replace("\n .\n", "\n")).strip()


def check_licence(source, root, package):
    """The package's copyright file is machine-readable and carries the licence of LICENSE."""
    with open(os.path.join(root, "usr", "share", "doc", package, "copyright")) as f:
        copyright = f.read()
    assert copyright.startswith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
    assert re.search(r"^Files: \*\nCopyright: .*the Quarn developers\nLicense: Expat$",
                     copyright, re.M), copyright
    text = copyright.split("\nLicense: Expat\n")[-1]
    with open(os.path.join(source, "LICENSE")) as f:
        terms = f.read().split("\n\n", 2)[2]
    assert licence_words(text) == licence_words(terms)


def test(args):
    out = os.path.join(args.build_dir, "package")
    deb = only(os.path.join(out, "quarn_*.deb"))
    data_deb = only(os.path.join(out, "quarn-data_*_all.deb"))
    dsc = only(os.path.join(out, "quarn_*.dsc"))
    for package in (deb, data_deb):
        assert run("dpkg-deb", "-f", package, "Version").strip() == q.project_version(args)
    with open(dsc) as f:
        assert "\nVersion: %s\n" % q.project_version(args) in f.read()
    check_lintian(args.source_dir, out)
    with tempfile.TemporaryDirectory(prefix="quarn-deb-") as root:
        for package in (deb, data_deb):
            run("dpkg-deb", "-x", package, root)
        program = os.path.join(root, "usr", "lib", "quarn", "quarn")
        with open(os.path.join(out, "build.log")) as f:
            check_hardening(program, f.read())
        check_debug_symbols(program, only(os.path.join(out, "quarn-dbgsym_*.deb")))
        for package in ("quarn", "quarn-data"):
            check_licence(args.source_dir, root, package)


q.run(test)
