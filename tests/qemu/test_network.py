"""The network client on the firmware's own network stack, against real servers in a namespace of the test's own."""
import io
import ipaddress
import random
import struct
import subprocess
import time
import zipfile
import zlib

import access_concentrator
import harness
import machine
import network

CHECK_VENDOR = '5E0C2B7A-8F41-4D93-A6D2-1B7C39E4F805'


def release_zip(name, data):
    """DEFLATE, with the sizes and the CRC in the local header, as the client reads them."""
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED) as packed:
        packed.writestr(name, data)
    return archive.getvalue()


def frames(pcap):
    """The frames of a pcap file, as its writer, QEMU's filter-dump, lays them out."""
    at = 24
    while at + 16 <= len(pcap):
        size = struct.unpack_from('<I', pcap, at + 8)[0]
        yield pcap[at + 16:at + 16 + size]
        at += 16 + size


def index_text(*entries):
    """Each entry is (version, day/month/year, path)."""
    return ''.join(f'<version> {version}\n<release-date> {date}\n<path>{path}\r\n' for version, date, path in entries)


class NetworkTest(harness.MachineTest):

    def setUp(self):
        super().setUp()
        self.network = network.Namespace(self.folder)
        self.addCleanup(self.network.close)
        self.served = self.folder / 'served'
        (self.served / 'releases').mkdir(parents=True)

    def start_machine(self, settings, network_options):
        text = ''.join(f'{key} {value}\n' for key, value in settings.items())
        self.machine.seed_variable('NetworkCheck', CHECK_VENDOR, text.encode(), attributes=3)
        # Stopped before the namespace goes.
        self.machine.start(*network_options, board=machine.FIRMWARE / 'test_board.efi', prefix=self.network.prefix)
        self.addCleanup(self.machine.stop)

    def assert_release(self, name, image, archive):
        log = self.machine.wait_for_log
        release = log(r'NetworkCheck: (?:release (\S+) of (\d+) bytes from (\d+), CRC-32 (\w+)|no release: .*)')
        self.assertEqual(release.groups(), (name, str(len(image)), str(len(archive)), f'{zlib.crc32(image):08x}'))
        self.assertEqual(log(r'NetworkCheck: done: (\w+)')[1], 'Success')

    def test_an_update_arrives_over_the_cable(self):
        # Incompressible, so that the whole 8 MB crosses the wire.
        image = random.Random(8).randbytes(8 << 20)
        archive = release_zip('R210.ROM', image)
        (self.served / 'releases/R210.zip').write_bytes(archive)
        (self.served / 'releases/R209.zip').write_bytes(release_zip('R209.ROM', b'older'))
        (self.served / 'board.idx').write_text(index_text(
            (209, '3/11/2026', '/releases/R209.zip'), (210, '20/12/2026', '/releases/R210.zip')))
        self.network.start_dnsmasq({network.UPDATE_HOST: network.SERVER})
        self.network.start_http(self.served)
        self.start_machine({'link': 'cable', 'host': network.UPDATE_HOST, 'index': '/board.idx', 'copy': 'yes'},
                           network.machine_options())

        log = self.machine.wait_for_log
        lease = ipaddress.ip_address(log(r'NetworkCheck: lease ([\d.]+)')[1])
        self.assertTrue(ipaddress.ip_address(network.LEASES[0]) <= lease <= ipaddress.ip_address(network.LEASES[1]))
        self.assertEqual(log(r'NetworkCheck: mask ([\d.]+)')[1], '255.255.255.0')
        self.assertEqual(log(r'NetworkCheck: router ([\d.]+)')[1], network.SERVER)
        self.assertEqual(log(r'NetworkCheck: name ([\d.]+)')[1], network.SERVER)
        self.assertEqual(log(r'NetworkCheck: index (\d+) entries, newest (\d+) (\S+)').groups(),
                         ('2', '210', '/releases/R210.zip'))
        self.assert_release('R210.ROM', image, archive)

        # What the servers saw: one lease, one question for the name, and both files asked for by path.
        self.assertRegex(self.network.log('dnsmasq.log'), rf'DHCPACK\(tap0\) {lease} ')
        self.assertRegex(self.network.log('dnsmasq.log'), rf'query\[A\] {network.UPDATE_HOST} from {lease}')
        requests = self.network.log('http.log')
        self.assertIn('"GET /board.idx HTTP/1.1" 200', requests)
        self.assertIn('"GET /releases/R210.zip HTTP/1.1" 200', requests)

        # The copy on the stick is the unpacked image.
        self.machine.stop()
        self.assertEqual(zlib.crc32(self.machine.read_file('R210.ROM')), zlib.crc32(image))

    SECRETS = ('velk-board', 'pass phrase 7')

    def start_concentrator(self, authentication, served):
        initrd = self.folder / 'concentrator.cpio'
        initrd.write_bytes(
            access_concentrator.root_file_system(network.UPDATE_HOST, authentication, self.SECRETS, served))
        concentrator = subprocess.Popen([*self.network.prefix, *access_concentrator.command(self.folder, initrd)],
                                        stdin=subprocess.DEVNULL)
        self.addCleanup(lambda: (concentrator.terminate(), concentrator.wait()))
        deadline = time.monotonic() + harness.PATIENCE
        while access_concentrator.READY not in self.network.log('concentrator.log'):
            self.assertIsNone(concentrator.poll(), self.network.log('concentrator.log'))
            self.assertLess(time.monotonic(), deadline, self.network.log('concentrator.log'))
            time.sleep(0.1)

    def update_over_pppoe(self, authentication):
        image = random.Random(5).randbytes(200_000)
        archive = release_zip('R300.ROM', image)
        self.start_concentrator(authentication, {
            '/board.idx': index_text((300, '1/12/2026', '/releases/R300.zip')).encode(),
            '/releases/R300.zip': archive})
        secrets = self.SECRETS

        dump = self.folder / 'link.pcap'
        self.start_machine({'link': 'pppoe', 'host': network.UPDATE_HOST, 'index': '/board.idx',
                            'login': secrets[0], 'password': secrets[1]}, access_concentrator.machine_options(dump))
        log = self.machine.wait_for_log
        self.assertEqual(log(r'NetworkCheck: session ([\d.]+)')[1], access_concentrator.REMOTE)
        self.assertEqual(log(r'NetworkCheck: session DNS ([\d.]+)')[1], access_concentrator.LOCAL)
        self.assertEqual(log(r'NetworkCheck: name ([\d.]+)')[1], access_concentrator.LOCAL)
        self.assertEqual(log(r'NetworkCheck: index (\d+) entries, newest (\d+) (\S+)').groups(),
                         ('1', '300', '/releases/R300.zip'))
        self.assert_release('R300.ROM', image, archive)
        self.assertNotIn(secrets[0], self.machine.log())
        self.assertNotIn(secrets[1], self.machine.log())

        # On the wire: IP only inside session frames, the GET among them, and no ARP at all.
        seen = list(frames(dump.read_bytes()))
        kinds = {frame[12:14] for frame in seen}
        self.assertNotIn(b'\x08\x00', kinds)
        self.assertNotIn(b'\x08\x06', kinds)
        self.assertTrue(any(frame[12:14] == b'\x88\x64' and frame[20:22] == b'\x00\x21' and
                            b'GET /releases/R300.zip HTTP/1.1' in frame for frame in seen))
        # Nor do the credentials stay in the store that brought them.
        self.machine.stop()
        self.assertIsNone(self.machine.variable('NetworkCheck', CHECK_VENDOR))
        return self.network.log('concentrator.log')

    def test_an_update_arrives_over_pppoe_with_pap(self):
        server = self.update_over_pppoe('pap')
        self.assertRegex(server, r'rcvd \[PAP AuthReq id=0x\w+ user="velk-board"')
        self.assertIn('sent [PAP AuthAck', server)

    def test_an_update_arrives_over_pppoe_with_chap(self):
        server = self.update_over_pppoe('chap')
        self.assertRegex(server, r'rcvd \[CHAP Response id=0x\w+ <\w+>, name = "velk-board"\]')
        self.assertIn('sent [CHAP Success', server)

    def test_a_wrong_password_ends_the_session_and_logs_no_secret(self):
        self.start_concentrator('pap', {})
        self.start_machine({'link': 'pppoe', 'host': network.UPDATE_HOST, 'index': '/board.idx',
                            'login': self.SECRETS[0], 'password': 'not the one'},
                           access_concentrator.machine_options(self.folder / 'link.pcap'))
        self.assertEqual(self.machine.wait_for_log(r'NetworkCheck: no session: (.+)')[1], 'Invalid Parameter')
        self.assertEqual(self.machine.wait_for_log(r'NetworkCheck: done: (.+)')[1], 'Invalid Parameter')
        self.assertNotIn('not the one', self.machine.log())
        self.assertNotIn(self.SECRETS[0], self.machine.log())
        self.assertIn('sent [PAP AuthNak', self.network.log('concentrator.log'))
