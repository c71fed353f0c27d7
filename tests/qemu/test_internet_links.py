"""The update utility's Internet mode over the two links besides DHCP: fixed addresses typed into the page, and a
PPPoE session with an access concentrator. Both reach the release check."""
import re
import shutil
import subprocess
import time

import access_concentrator
import harness
import network
from test_internet_update import (ACCENT, BOARD_ITEMS, ENTER_UPDATE, INDEX, NETWORK_STACK, PREVIEW_HOST, VIA_INTERNET,
                                  InternetUpdateMachine, index_text)

# The connection panel's type buttons, at a corner that their text leaves free.
DHCP = (240, 366)
PPPOE = (440, 366)
FIXED_IP = (640, 366)
# The fixed-IP panel: the left edges of the four octet fields of a row, the tops of the four rows, and OK. A focused
# field's border is the accent over the field.
OCTET_X = (432, 520, 608, 696)
OCTET_Y = (300, 348, 396, 444)
OCTET_SIZE = (64, 32)
FOCUSED_BORDER = (0x22, 0x6B, 0x65)
PANEL_OK = (748, 520)
STATION = '10.0.2.50'
# The PPPoE panel's account and password fields.
ACCOUNT = (392, 308, 800, 340)
PASSWORD = (392, 364, 800, 396)
SECRETS = ('velk-board', 'Pass-phrase7')


class InternetLinks(InternetUpdateMachine):
    def open_internet_page(self):
        self.machine.wait_for_log(r'Setup: update utility shown')
        self.press_until('right', lambda: self.machine.screen().getpixel(VIA_INTERNET) == ACCENT, 'via Internet')
        self.press_until('ret', self.logged(r'Internet update: page shown'), 'the Internet page')
        # The page has slid in when its first button has the focus.
        self.machine.wait_for(self.focused(DHCP), 'the connection panel')

    def focused(self, point):
        return lambda: self.machine.screen().getpixel(point) == ACCENT

    def choose_type(self, button, panel_shown, what):
        """Right until the button has the focus; its first Enter marks it, the second opens its panel."""
        self.press_until('right', self.focused(button), what)
        self.press_until('ret', panel_shown, f'the {what} panel')

    def type_into(self, box, keys):
        """A click on the field until it has the focus; then each key, which shows in the field before the next."""
        left, top, right, bottom = box
        border = (left + 2, (top + bottom) // 2)
        deadline = time.monotonic() + harness.PATIENCE
        while self.machine.screen().getpixel(border) != FOCUSED_BORDER:
            self.assertLess(time.monotonic(), deadline, f'the field at {box} focused')
            self.machine.click((left + right) // 2, (top + bottom) // 2)
            time.sleep(1)
        for key in keys:
            before = self.machine.screen()
            self.machine.press(key)
            self.machine.wait_for_change(before, box, patience=30)

    def type_octet(self, row, column, value):
        left, top = OCTET_X[column], OCTET_Y[row]
        # The old value goes first.
        self.type_into((left, top, left + OCTET_SIZE[0], top + OCTET_SIZE[1]), ['backspace', *str(value)])

    def test_fixed_addresses_reach_the_release_check_without_dhcp(self):
        (self.served / INDEX.lstrip('/')).write_text(index_text((1000, '1/1/2026', '/releases/R1000.zip')))
        self.start()
        self.open_internet_page()
        first_octet = (OCTET_X[0] + 2, OCTET_Y[0] + OCTET_SIZE[1] // 2)
        self.choose_type(FIXED_IP, lambda: self.machine.screen().getpixel(first_octet) == FOCUSED_BORDER, 'Fixed IP')
        addresses = (STATION, '255.255.255.0', network.SERVER, network.SERVER)
        for row, address in enumerate(addresses):
            for column, octet in enumerate(address.split('.')):
                self.type_octet(row, column, int(octet))
        keep = self.machine.screen()
        keep.save(harness.machine.ROOT / 'build/qemu/internet_fixed_ip.png')
        self.press_until_click(PANEL_OK, self.logged(r'Internet update: station'), 'the connection')
        self.assertEqual(self.machine.wait_for_log(r'Internet update: station (\S+) asks DNS server (\S+)').groups(),
                         (STATION, network.SERVER))
        self.assertEqual(self.machine.wait_for_log(r'Internet update: newest release (\d+), this firmware (\d+)')
                         .groups(), ('1000', '1000'))
        self.machine.wait_for_log(r'Internet update: report 4')
        self.wait_for_message_panel()
        dns = self.network.log('dnsmasq.log')
        self.assertRegex(dns, rf'query\[A\] {re.escape(PREVIEW_HOST)} from {re.escape(STATION)}')
        self.assertNotIn('DHCPDISCOVER', dns)
        self.assertIn(f'"GET {INDEX} HTTP/1.1" 200', self.network.log('http.log'))

    def press_until_click(self, point, done, what):
        deadline = time.monotonic() + harness.PATIENCE
        while not done():
            self.assertLess(time.monotonic(), deadline, what)
            self.machine.click(*point)
            end = time.monotonic() + 4
            while time.monotonic() < end and not done():
                time.sleep(0.1)

    def test_a_pppoe_session_reaches_the_release_check(self):
        self.start_concentrator()
        items = bytearray(35)
        items[7] = items[24] = 1
        self.machine.seed_variable('SIBoardItemControl', BOARD_ITEMS, bytes(items))
        self.machine.seed_variable('EnterNimbUpdate', ENTER_UPDATE, b'\x01', attributes=3)
        self.machine.seed_variable('NetworkStackVar', NETWORK_STACK, b'\x01' + bytes(7), attributes=3)
        self.machine.start(*access_concentrator.machine_options(self.folder / 'link.pcap'), prefix=self.network.prefix)
        self.addCleanup(self.machine.stop)
        self.open_internet_page()
        self.choose_type(PPPOE, lambda: self.machine.screen().getpixel((ACCOUNT[0] + 2, 324)) == FOCUSED_BORDER, 'PPPoE')
        self.type_into(ACCOUNT, self.machine.keys_of(SECRETS[0]))
        self.type_into(PASSWORD, self.machine.keys_of(SECRETS[1]))
        self.machine.screen().save(harness.machine.ROOT / 'build/qemu/internet_pppoe.png')
        self.press_until_click(PANEL_OK, self.logged(r'Internet update: station|Internet update: report'),
                               'the connection')
        self.assertEqual(self.machine.wait_for_log(r'Internet update: station (\S+) asks DNS server (\S+)').groups(),
                         (access_concentrator.REMOTE, access_concentrator.LOCAL))
        self.assertEqual(self.machine.wait_for_log(r'Internet update: newest release (\d+), this firmware (\d+)')
                         .groups(), ('1000', '1000'))
        self.machine.wait_for_log(r'Internet update: report 4')
        self.wait_for_message_panel()
        concentrator = self.network.log('concentrator.log')
        self.assertIn(f'query[A] {PREVIEW_HOST} from {access_concentrator.REMOTE}', concentrator)
        for secret in SECRETS:
            self.assertNotIn(secret, self.machine.log())

    def start_concentrator(self):
        initrd = self.folder / 'concentrator.cpio'
        index = index_text((1000, '1/1/2026', '/releases/R1000.zip')).encode()
        initrd.write_bytes(access_concentrator.root_file_system(PREVIEW_HOST, 'pap', SECRETS, {INDEX: index}))
        concentrator = subprocess.Popen([*self.network.prefix, *access_concentrator.command(self.folder, initrd)],
                                        stdin=subprocess.DEVNULL)
        self.addCleanup(lambda: (concentrator.terminate(), concentrator.wait()))
        for kept in ('concentrator.log', 'link.pcap'):
            self.addCleanup(lambda kept=kept: (self.folder / kept).exists() and
                            shutil.copyfile(self.folder / kept, harness.machine.ROOT / 'build/qemu' / kept))
        deadline = time.monotonic() + harness.PATIENCE
        while access_concentrator.READY not in self.network.log('concentrator.log'):
            self.assertIsNone(concentrator.poll(), self.network.log('concentrator.log'))
            self.assertLess(time.monotonic(), deadline, self.network.log('concentrator.log'))
            time.sleep(0.1)
