"""The update utility's Internet mode, by DHCP against the servers of a namespace of the test's own: the release
check, and a download that fails its check."""
import io
import re
import time
import zipfile

import harness
import machine
import network

BOARD_ITEMS = '0024FD50-3BC1-436C-BDDD-2C92515C1285'
ENTER_UPDATE = '96569704-FCF8-4D11-9972-95C0E1FF65B7'
NETWORK_STACK = 'D1405D16-7AFC-4695-BB12-41459D3695A2'
PREVIEW_HOST = 'preview.update.velk.invalid'
# The DNS server that the mode asks over DHCP, a build setting; the namespace answers there too.
FALLBACK_DNS = '9.9.9.9'
INDEX = '/velk/firmware/index/preview/VK-X570-Pro.idx'
ACCENT = (0x35, 0xC2, 0xB0)
VIA_INTERNET = (648, 392)
# Inside the message panel's OK, which has the focus; the other panels have none there.
MESSAGE_OK = (470, 520)
# Each press waits this long for what it does before it is pressed again.
KEY_PATIENCE = 4


def release_zip(name, data, crc=None):
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED) as packed:
        packed.writestr(name, data)
    packed = bytearray(archive.getvalue())
    if crc is not None:
        # The CRC-32 of the local header and of the central directory both.
        for header in (b'PK\x03\x04', b'PK\x01\x02'):
            at = packed.find(header)
            field = at + (14 if header == b'PK\x03\x04' else 16)
            packed[field:field + 4] = crc.to_bytes(4, 'little')
    return bytes(packed)


def index_text(*entries):
    return ''.join(f'<version> {version}\n<release-date> {date}\n<path>{path}\r\n' for version, date, path in entries)


class InternetUpdateMachine(harness.MachineTest):
    """The machine on the namespace's network, with the update service's servers; its tests are elsewhere."""

    def setUp(self):
        super().setUp()
        self.network = network.Namespace(self.folder)
        self.addCleanup(self.network.close)
        self.network.run(['ip', 'address', 'add', f'{FALLBACK_DNS}/32', 'dev', network.TAP])
        self.served = self.folder / 'served'
        (self.served / 'releases').mkdir(parents=True)
        (self.served / INDEX.lstrip('/')).parent.mkdir(parents=True)

    def start(self, **options):
        self.network.start_dnsmasq({PREVIEW_HOST: network.SERVER})
        self.network.start_http(self.served)
        items = bytearray(35)
        items[7] = 1
        items[24] = 1  # offers the Internet
        self.machine.seed_variable('SIBoardItemControl', BOARD_ITEMS, bytes(items))
        self.machine.seed_variable('EnterNimbUpdate', ENTER_UPDATE, b'\x01', attributes=3)
        self.machine.seed_variable('NetworkStackVar', NETWORK_STACK, b'\x01' + bytes(7), attributes=3)
        self.machine.start(*network.machine_options(), prefix=self.network.prefix, **options)
        self.addCleanup(self.machine.stop)

    def press_until(self, key, done, what):
        """Presses the key again while what it does has not shown, since the loop drops a key of a busy round."""
        deadline = time.monotonic() + harness.PATIENCE
        while not done():
            self.assertLess(time.monotonic(), deadline, f'{what}; the log ends:\n{self.machine.log()[-2000:]}')
            self.machine.press(key)
            end = time.monotonic() + KEY_PATIENCE
            while time.monotonic() < end and not done():
                time.sleep(0.1)

    def logged(self, pattern):
        return lambda: re.search(pattern, self.machine.log())

    def wait_for_message_panel(self):
        self.machine.wait_for_screen(lambda screen: screen.getpixel(MESSAGE_OK) == ACCENT, 'the message panel')

    def connect_by_cable(self, **options):
        self.start(**options)
        self.machine.wait_for_log(r'Setup: update utility shown')
        self.press_until('right', lambda: self.machine.screen().getpixel(VIA_INTERNET) == ACCENT, 'via Internet')
        self.press_until('ret', self.logged(r'Internet update: page shown'), 'the Internet page')
        # DHCP is focused: its first press marks it, the second connects.
        self.press_until('ret', self.logged(r'Internet update: (newest release|report)'), 'the release check')



class InternetUpdateTest(InternetUpdateMachine):
    def test_a_release_as_new_as_this_firmware_is_up_to_date(self):
        (self.served / INDEX.lstrip('/')).write_text(index_text((1000, '1/1/2026', '/releases/R1000.zip')))
        self.connect_by_cable()
        self.assertEqual(self.machine.wait_for_log(r'Internet update: newest release (\d+), this firmware (\d+)')
                         .groups(), ('1000', '1000'))
        self.machine.wait_for_log(r'Internet update: report 4')
        self.wait_for_message_panel()
        # The name was asked of the fallback server, and the index fetched by its path.
        dns = self.network.log('dnsmasq.log')
        self.assertRegex(dns, rf'query\[A\] {re.escape(PREVIEW_HOST)} from 10\.0\.2\.\d+')
        self.assertIn(f'"GET {INDEX} HTTP/1.1" 200', self.network.log('http.log'))

    def test_a_download_with_a_wrong_crc_is_not_found_and_hands_nothing_on(self):
        image = bytes(range(256)) * 64
        (self.served / 'releases/R1001.zip').write_bytes(release_zip('R1001.ROM', image, crc=0x12345678))
        (self.served / INDEX.lstrip('/')).write_text(index_text((1001, '2/2/2026', '/releases/R1001.zip')))
        self.connect_by_cable()
        self.machine.wait_for_log(r'Internet update: newest release 1001, this firmware 1000')
        # The download panel's OK is focused.
        self.press_until('ret', self.logged(r'Internet update: download of'), 'the download')
        self.assertEqual(self.machine.wait_for_log(r'Internet update: download of (\S+): ([^,]+),').groups(),
                         ('/releases/R1001.zip', 'CRC Error'))
        self.machine.wait_for_log(r'Internet update: report 3')
        self.wait_for_message_panel()
        self.assertIn('"GET /releases/R1001.zip HTTP/1.1" 200', self.network.log('http.log'))
        self.assertNotIn('R1001.ROM', self.machine.list_files())

    def test_a_newer_release_arrives_unpacked_on_the_stick_and_is_flashed(self):
        capsules = machine.FIRMWARE / 'capsules'
        # The packer's index names the release by the board's folder.
        (self.served / INDEX.lstrip('/')).write_bytes((capsules / 'index.txt').read_bytes())
        (self.served / 'VK-X570-Pro').mkdir()
        (self.served / 'VK-X570-Pro/NEXT.zip').write_bytes((capsules / 'NEXT.zip').read_bytes())
        self.connect_by_cable(flash=True)
        self.machine.wait_for_log(r'Internet update: newest release 1001, this firmware 1000')
        self.press_until('ret', self.logged(r'Internet update: download of'), 'the download')
        self.assertEqual(self.machine.wait_for_log(r'Internet update: download of (\S+): ([^,]+),').groups(),
                         ('/VK-X570-Pro/NEXT.zip', 'Success'))
        # Yes to the question that shows the downloaded image's facts; then the flash and the reset.
        self.press_until('ret', self.logged(r'Setup: flashing \d+ units of work'), 'the flash')
        self.machine.wait_for_log(r'Board: starting from the flashed volume')
        self.machine.wait_for_log(r'Board: firmware VK-X570 Pro version 1\.15\.1030\.2027')
        self.assertEqual(self.machine.state.flashed_volume(), (capsules / 'NEXT.CAP').read_bytes()[32:])
        self.machine.stop()
        stick = self.machine.list_files()
        self.assertIn('NEXT.CAP', [name.upper() for name in stick])
        self.assertEqual(self.machine.read_file(next(name for name in stick if name.upper() == 'NEXT.CAP')),
                         (capsules / 'NEXT.CAP').read_bytes())
