"""The network client on the firmware's own network stack, against real servers in a namespace of the test's own."""
import io
import ipaddress
import random
import zipfile
import zlib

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

    def start_machine(self, settings):
        text = ''.join(f'{key} {value}\n' for key, value in settings.items())
        self.machine.seed_variable('NetworkCheck', CHECK_VENDOR, text.encode(), attributes=3)
        # Stopped before the namespace goes.
        self.machine.start(*network.machine_options(), board=machine.FIRMWARE / 'test_board.efi',
                           prefix=self.network.prefix)
        self.addCleanup(self.machine.stop)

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
        self.start_machine({'link': 'cable', 'host': network.UPDATE_HOST, 'index': '/board.idx', 'copy': 'yes'})

        log = self.machine.wait_for_log
        lease = ipaddress.ip_address(log(r'NetworkCheck: lease ([\d.]+)')[1])
        self.assertTrue(ipaddress.ip_address(network.LEASES[0]) <= lease <= ipaddress.ip_address(network.LEASES[1]))
        self.assertEqual(log(r'NetworkCheck: mask ([\d.]+)')[1], '255.255.255.0')
        self.assertEqual(log(r'NetworkCheck: router ([\d.]+)')[1], network.SERVER)
        self.assertEqual(log(r'NetworkCheck: name ([\d.]+)')[1], network.SERVER)
        self.assertEqual(log(r'NetworkCheck: index (\d+) entries, newest (\d+) (\S+)').groups(),
                         ('2', '210', '/releases/R210.zip'))
        release = log(r'NetworkCheck: (?:release (\S+) of (\d+) bytes from (\d+), CRC-32 (\w+)|no release: .*)')
        self.assertEqual(release.groups(), ('R210.ROM', str(len(image)), str(len(archive)),
                                            f'{zlib.crc32(image):08x}'))
        self.assertEqual(log(r'NetworkCheck: done: (\w+)')[1], 'Success')
        self.assertNotIn('no release', self.machine.log())

        # What the servers saw: one lease, one question for the name, and both files asked for by path.
        self.assertRegex(self.network.log('dnsmasq.log'), rf'DHCPACK\(tap0\) {lease} ')
        self.assertRegex(self.network.log('dnsmasq.log'), rf'query\[A\] {network.UPDATE_HOST} from {lease}')
        requests = self.network.log('http.log')
        self.assertIn('"GET /board.idx HTTP/1.1" 200', requests)
        self.assertIn('"GET /releases/R210.zip HTTP/1.1" 200', requests)

        # The copy on the stick is the unpacked image.
        self.machine.stop()
        self.assertEqual(zlib.crc32(self.machine.read_file('R210.ROM')), zlib.crc32(image))
