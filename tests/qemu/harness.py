"""Works the reference machine as a person does, and looks at it from outside."""
import json
import re
import shutil
import socket
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from PIL import Image, ImageChops

import machine
import nvram

# Generous, as many machines run side by side and without hardware virtualisation.
PATIENCE = 240
TABLET_RANGE = 0x7FFF
KEY_NAMES = {' ': 'spc', '.': 'dot', ',': 'comma', '-': 'minus', '+': 'shift-equal', '/': 'slash', '\n': 'ret',
             '_': 'shift-minus', ':': 'shift-semicolon', '*': 'shift-8', '?': 'shift-slash'}


class Machine:
    """`options` are those of machine.qemu_command; `prefix` is a command that QEMU is run under."""

    def __init__(self, folder):
        self.state = machine.State(folder)
        self.process = None

    def start(self, *qemu_arguments, prefix=(), **options):
        ours, theirs = socket.socketpair()
        self.state.log.write_bytes(b'')
        self.log_position = 0
        command = machine.qemu_command(self.state, **options) + [
            '-display', 'none', '-chardev', f'socket,id=qmp,fd={theirs.fileno()}', '-mon', 'qmp,mode=control']
        with ours, theirs:
            self.process = subprocess.Popen([*prefix, *command, *qemu_arguments], pass_fds=[theirs.fileno()],
                                            stdin=subprocess.DEVNULL)
            self.monitor = ours.makefile('rw')
        self.command('qmp_capabilities')
        return self

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait()
            self.monitor.close()
            self.process = None

    def restart(self, *qemu_arguments, **options):
        """Off and on again, with the same NVRAM and disks."""
        self.stop()
        return self.start(*qemu_arguments, **options)

    def command(self, name, **arguments):
        print(json.dumps({'execute': name, 'arguments': arguments}), file=self.monitor, flush=True)
        for line in self.monitor:
            answer = json.loads(line)
            if 'error' in answer:
                raise RuntimeError(f'{name}: {answer["error"]["desc"]}')
            if 'return' in answer:
                return answer['return']
        raise RuntimeError('QEMU has ended')

    def wait_for(self, condition, what, patience=PATIENCE):
        """Returns the condition's first true value."""
        deadline = time.monotonic() + patience
        while not (value := condition()):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise AssertionError(f'waited in vain for {what}; the log ends:\n{self.log()[-2000:]}')
            time.sleep(0.03)
        return value

    def log(self):
        return self.state.log.read_text(encoding='latin-1')

    def wait_for_log(self, pattern, patience=PATIENCE):
        """Returns the first match behind the one that was last waited for, in lines the firmware has ended."""
        def search():
            text = self.log()
            return re.compile(pattern).search(text, self.log_position, text.rfind('\n') + 1)

        match = self.wait_for(search, pattern, patience)
        self.log_position = match.end()
        return match

    def screen(self):
        path = self.state.folder / 'screen.ppm'
        self.command('screendump', filename=str(path))
        with Image.open(path) as picture:
            return picture.convert('RGB')

    def wait_for_screen(self, condition, what='the screen', patience=PATIENCE):
        return self.wait_for(lambda: condition(screen := self.screen()) and screen, what, patience)

    def wait_for_change(self, before, box=None, patience=PATIENCE):
        """Until the screen, or a box (left, top, right, bottom) of it, differs from the picture `before`."""
        return self.wait_for_screen(
            lambda now: now.size != before.size or ImageChops.difference(now.crop(box), before.crop(box)).getbbox(),
            'a change on the screen', patience)

    def send(self, *events):
        self.command('input-send-event', events=[{'type': kind, 'data': data} for kind, data in events])

    def press(self, *keys):
        """QEMU's key names, with modifiers in front: 'delete', 'f10', 'ret', 'ctrl-f2'."""
        for key in keys:
            names = key.split('-')
            for down, order in ((True, names), (False, names[::-1])):
                self.send(*(('key', {'down': down, 'key': {'type': 'qcode', 'data': name}}) for name in order))

    @staticmethod
    def keys_of(text):
        return [KEY_NAMES.get(each, f'shift-{each.lower()}' if each.isupper() else each) for each in text]

    def move(self, x, y):
        size = self.screen().size
        self.send(*(('abs', {'axis': axis, 'value': (2 * value + 1) * TABLET_RANGE // (2 * length)})
                    for axis, value, length in zip('xy', (x, y), size)))

    def button(self, down, name='left'):
        """Also 'right', 'wheel-up' and 'wheel-down'."""
        self.send(('btn', {'down': down, 'button': name}))

    def click(self, x, y, name='left'):
        self.move(x, y)
        self.button(True, name)
        self.button(False, name)

    def variable(self, name, vendor=nvram.GLOBAL):
        return nvram.read_variables(self.state.variables).get((name, vendor.upper()))

    def seed_variable(self, name, vendor, data, attributes=7):
        nvram.write_variable(self.state.variables, name, vendor, data, attributes)

    def read_file(self, name, image=None):
        return subprocess.check_output(['mcopy', '-i', image or self.state.stick, f'::{name}', '-'])

    def write_file(self, name, data, image=None):
        subprocess.run(['mcopy', '-o', '-i', image or self.state.stick, '-', f'::{name}'], input=data, check=True)

    def list_files(self, image=None):
        listing = subprocess.run(['mdir', '-b', '-i', image or self.state.stick], capture_output=True, text=True)
        return [line.removeprefix('::/') for line in listing.stdout.splitlines()]


class MachineTest(unittest.TestCase):
    """Each test has a machine of its own, not yet started. Its last screen and log are left in build/qemu."""

    def setUp(self):
        self.folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        self.machine = Machine(self.folder)
        self.addCleanup(self.machine.stop)

    def tearDown(self):
        results = machine.ROOT / 'build/qemu'
        results.mkdir(exist_ok=True)
        if self.machine.process and self.machine.process.poll() is None:
            if self.machine.state.serial.exists():
                shutil.copyfile(self.machine.state.serial, results / f'{self._testMethodName}.serial')
            else:
                self.machine.screen().save(results / f'{self._testMethodName}.png')
            shutil.copyfile(self.machine.state.log, results / f'{self._testMethodName}.log')
