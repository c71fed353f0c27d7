"""Builds the setup driver and the reference board, and starts them in QEMU. Settings last from run to run."""
import argparse
import os
import socket
import subprocess
import sys

import machine

VNC_PORT = 5900
# The stock firmware writes its own menu wait into "Timeout" at every start: this gives the POST its countdown.
BOOT_WAIT = ['-boot', 'menu=on,splash-time=5000']


def parse_arguments():
    parser = argparse.ArgumentParser(prog='./run', description=__doc__, allow_abbrev=False)
    parser.add_argument('--build-only', action='store_true', help='build, and do not start QEMU')
    parser.add_argument('--headless', action='store_true', help='no window and no VNC port')
    parser.add_argument('--state', metavar='DIR', default=machine.ROOT / 'build/state',
                        help='holds vars.fd, usb.img, disk.img and debug.log; made when missing (default: build/state)')
    parser.add_argument('--disk', metavar='IMAGE',
                        help='attach this disk or CD image (.iso) in place of the demonstration disk, whose two '
                             'partitions each hold a small boot target')
    parser.add_argument('--qmp', metavar='SOCKET', help='serve QMP on this Unix socket')
    parser.add_argument('qemu', nargs='*', metavar='-- ARGUMENT', help='further arguments for QEMU')
    return parser.parse_args()


def free_vnc_display():
    for display in range(100):
        with socket.socket() as probe:
            if probe.connect_ex(('127.0.0.1', VNC_PORT + display)) != 0:
                return display
    sys.exit('error: no VNC port is free')


def choose_display(headless):
    """Returns QEMU's options and what to tell the user."""
    if headless:
        return ['-display', 'none'], 'without a display'
    if os.environ.get('DISPLAY') or os.environ.get('WAYLAND_DISPLAY'):
        return ['-display', 'gtk'], 'in a window'
    display = free_vnc_display()
    return ['-vnc', f'127.0.0.1:{display}'], f'on VNC at 127.0.0.1:{VNC_PORT + display}'


def offer_newer_release(state):
    """A newer release of the board on the stick, to try the update utility with (Exit page, or EnterNimbUpdate)."""
    capsule = machine.FIRMWARE / 'capsules/NEXT.CAP'
    listing = subprocess.run(['mdir', '-b', '-i', state.stick], capture_output=True, text=True).stdout
    if capsule.exists() and 'NEXT.CAP' not in listing:
        subprocess.run(['mcopy', '-i', state.stick, capsule, '::NEXT.CAP'], check=True)


def main():
    arguments = parse_arguments()
    if arguments.build_only:
        return
    state = machine.State(arguments.state)
    offer_newer_release(state)
    display, where = choose_display(arguments.headless)
    disk = arguments.disk or state.demo_disk()
    try:
        command = machine.qemu_command(state, disk=disk, flash=True) + BOOT_WAIT + display
    except FileNotFoundError as error:
        sys.exit(f'error: {error}')
    if arguments.qmp:
        command += ['-qmp', f'unix:{machine.escaped(arguments.qmp)},server=on,wait=off']
    print(f'Starting {where}. At the logo, press Delete or F2 for setup and F8 for the boot menu.\n'
          f'The log is {state.log}; Ctrl+C ends the machine.', flush=True)
    os.execvp(command[0], command + arguments.qemu)


main()
