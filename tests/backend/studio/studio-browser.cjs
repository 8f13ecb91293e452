// One browser journey through the studio page, against a real server and a real headless game.
// Prints "N passed, M failed"; exits 1 when a check failed. Screenshots go to
// BUILD/tests/studio-screenshots.
const { chromium } = require('playwright-core');
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [build, media] = process.argv.slice(2);
const backend = path.join(build, 'apps/snortlock-backend/snortlock-backend');
const game = path.join(build, 'apps/snortlock/snortlock');
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'snortlock-studio-'));
const data = path.join(root, 'data');
const shots = path.join(build, 'tests/studio-screenshots');
fs.mkdirSync(shots, { recursive: true });
const videos = 'flamelink/environments/production/content/database/en-US/1709378831993/videos';
const password = 'correct horse battery';

let passed = 0, failed = 0;
function check(ok, what, detail) {
  if (ok) { passed++; console.log('ok   ' + what); }
  else { failed++; console.log('FAIL ' + what + (detail !== undefined ? ': ' + String(detail).slice(0, 400) : '')); }
}
function admin(args, input) {
  const run = spawnSync(backend, [args[0], '--data', data, ...args.slice(1)], { input: input || '', encoding: 'utf8' });
  if (run.status !== 0) throw new Error(args.join(' ') + ' failed: ' + run.stderr);
  return run.stdout;
}
function play(rounds, run) {
  const dir = path.join(root, 'game');
  const result = spawnSync(game, ['--headless', '--scene', 'Main', '--backend', url, '--data-dir', dir, '--cache-dir',
    path.join(root, 'cache'), '--autoplay', String(rounds), '--verdicts', 'N', '--time-scale', '8'],
    { encoding: 'utf8', timeout: 120000 });
  check(result.status === 0, 'game run ' + run + ' ends 0', result.stderr);
  return fs.readFileSync(path.join(dir, 'snortlock.log'), 'utf8');
}
function tallies() {
  const votes = JSON.parse(admin(['get', 'votes']));
  let sum = 0;
  for (const category of Object.values(votes || {}))
    for (const tally of Object.values(category)) sum += tally.laughers + tally.notLaughers;
  return sum;
}

let server, url;
async function startServer() {
  server = spawn(backend, ['serve', '--data', data, '--port', '0', '--keep-alive', '0.5'], { stdio: ['ignore', 'pipe', 'inherit'] });
  url = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const match = text.match(/listening on (\S+)/);
      if (match) resolve(match[1]);
    });
    server.on('exit', () => reject(new Error('the server stopped')));
  });
}

async function main() {
  admin(['seed', '--media', media]);
  await startServer();
  admin(['studio-user', 'add', 'alice'], password + '\n');
  admin(['studio-user', 'add', 'bob'], password + '\n');

  // A game plays a round and writes its verdict: the page must show that tally.
  const before = tallies();
  play(1, 1);
  const written = tallies();
  check(written === before + 1, 'the game wrote one verdict', before + ' -> ' + written);

  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 } });  // a phone
    const page = await context.newPage();
    const signIn = async (name, secret) => {
      await page.goto(url + '/studio/login');
      await page.fill('input[name=name]', name);
      await page.fill('input[name=password]', secret);
      const [response] = await Promise.all([page.waitForNavigation(), page.click('button')]);
      return response;
    };

    await page.goto(url + '/studio/');
    check(page.url().endsWith('/studio/login'), 'a page without a session leads to the sign-in', page.url());
    await page.screenshot({ path: path.join(shots, '01-sign-in.png'), fullPage: true });

    // Five wrong passwords, then even the right one waits.
    const statuses = [];
    for (let i = 0; i < 5; i++) statuses.push((await signIn('bob', 'wrong password ' + i)).status());
    check(statuses.every((s) => s === 401), 'wrong passwords are refused', statuses);
    const slowed = await signIn('bob', password);
    check(slowed.status() === 429 && (await page.textContent('.notice')).includes('try again in'),
          'the sixth try after five wrong passwords is slowed', slowed.status());
    await page.screenshot({ path: path.join(shots, '02-slowed.png'), fullPage: true });

    const signed = await signIn('alice', password);
    check(signed.status() === 200 && page.url().endsWith('/studio/'), 'alice signs in to the overview', page.url());
    const cookie = (await context.cookies()).find((c) => c.name === 'studio_session');
    check(cookie && cookie.httpOnly && cookie.sameSite === 'Strict' && !cookie.secure && cookie.path === '/studio',
          'the session cookie is HttpOnly, SameSite=Strict, path /studio (no Secure over http)', JSON.stringify(cookie));
    const secure = await fetch(url + '/studio/login', { headers: { 'X-Forwarded-Proto': 'https' } });
    check((secure.headers.get('set-cookie') || '').includes('; Secure'), 'over https the cookie is Secure',
          secure.headers.get('set-cookie'));
    check(await page.evaluate(() => document.cookie.includes('studio_session')) === false, 'scripts cannot read the session');
    await page.screenshot({ path: path.join(shots, '03-overview.png'), fullPage: true });

    // A verdict written now reaches the open overview by itself.
    const cards = () => page.$$eval('.card', (all) => all.map((c) => c.textContent));
    const tallyCard = async () => (await cards()).find((t) => t.includes('verdicts in the tallies'));
    check((await tallyCard()).startsWith(String(written)), 'the overview counts the game\'s verdict', await tallyCard());
    const key = Object.keys(JSON.parse(admin(['get', videos])))[0];
    const tally = JSON.parse(admin(['get', 'votes/1709378831993/' + key]));
    const started = Date.now();
    admin(['set', 'votes/1709378831993/' + key, JSON.stringify({ laughers: tally.laughers + 3, notLaughers: tally.notLaughers })]);
    await page.waitForFunction((n) => document.querySelector('#figures').textContent.includes(n + 'verdicts in the tallies'),
                               written + 3, { timeout: 10000 }).then(() => check(true, 'the overview updates live (' + (Date.now() - started) + ' ms)'),
                                                                     (e) => check(false, 'the overview updates live', e));

    await page.goto(url + '/studio/clips?sort=verdicts');
    const firstRow = await page.$$eval('table tr:nth-child(2) td', (cells) => cells.map((c) => c.textContent));
    check(firstRow.length === 7 && Number(firstRow[1]) >= 1, 'the clips page lists tallies, most verdicts first', firstRow);
    await page.screenshot({ path: path.join(shots, '04-clips.png'), fullPage: true });
    await page.click('table tr:nth-child(2) td a');
    check(await page.$('video') !== null, 'a clip\'s page plays the clip', page.url());
    // The history is written once a second: the verdicts above are in it by now or soon.
    await page.waitForTimeout(1500);
    await page.reload();
    const history = await page.$$eval('#history tr', (rows) => rows.slice(1).map((r) => r.textContent));
    check(history.length >= 1, 'a clip\'s page shows its tally over time', history);
    await page.screenshot({ path: path.join(shots, '05-clip.png'), fullPage: true });
    await page.goto(url + '/studio/analytics');
    check((await page.content()).includes('custom_prank'), 'analytics shows the game\'s events');
    await page.screenshot({ path: path.join(shots, '06-analytics.png'), fullPage: true });

    // Settings: a bad loading period is refused with the reason, a good one is published.
    await page.goto(url + '/studio/settings');
    const period = 'form:has(input[name=key][value=loading_period])';
    await page.fill(period + ' input[name=value]', 'abc');
    await Promise.all([page.waitForNavigation(), page.click(period + ' button')]);
    check((await page.textContent('.notice.refused') || '').includes('loading_period must be'), 'loading_period abc is refused with the reason');
    await page.fill(period + ' input[name=value]', '12');
    await Promise.all([page.waitForNavigation(), page.click(period + ' button')]);
    check((await page.textContent('.notice')).includes('loading_period is now 12'), 'loading_period 12 is published');

    // A clip uploaded (with a hostile title) joins the catalogue; a file that is no MP4 does not.
    const hostile = '<script>window.pwned=1</script><img src=x onerror="window.pwned=2">';
    const upload = async (key, file) => {
      await page.goto(url + '/studio/settings');
      await page.selectOption('select[name=category]', '1709378831993');
      await page.fill('form[action="/studio/settings/clip"] input[name=key]', key);
      await page.fill('form[action="/studio/settings/clip"] input[name=title]', hostile);
      await page.setInputFiles('input[type=file]', file);
      await Promise.all([page.waitForNavigation(), page.click('form[action="/studio/settings/clip"] button')]);
      return page.textContent('.notice');
    };
    const broken = path.join(root, 'broken.mp4');
    fs.writeFileSync(broken, 'not a video at all');
    check((await upload('studio_broken', broken)).includes('Not a whole MP4'), 'a file that is not a whole MP4 is refused');
    const clip = path.join(media, 'clips/regular/clip01.mp4');
    check((await upload('studio_upload', clip)).includes('added'), 'a whole MP4 is uploaded');
    await page.screenshot({ path: path.join(shots, '07-settings.png'), fullPage: true });
    check(JSON.parse(admin(['get', videos + '/studio_upload'])).title === hostile, 'the uploaded clip is in the catalogue');
    check(admin(['get', videos + '/studio_broken']).trim() === 'null', 'the refused file is not');
    await page.goto(url + '/studio/clips?q=studio_');
    const titles = await page.$$eval('table td a', (links) => links.map((a) => a.textContent));
    check(titles.length === 1 && titles[0] === hostile, 'the hostile title is shown as text', titles);
    check(await page.evaluate(() => window.pwned) === undefined, 'the hostile title runs nothing');
    await page.screenshot({ path: path.join(shots, '08-hostile-title.png'), fullPage: true });

    // A form posted without its CSRF token changes nothing.
    const forged = await page.request.post(url + '/studio/settings/config', { form: { key: 'loading_period', value: '99' } });
    check(forged.status() === 403, 'a form without its CSRF token is refused', forged.status());
    const config = await (await fetch(url + '/v1/projects/p/namespaces/firebase:fetch', { method: 'POST', body: '{}' })).json();
    check(config.entries.loading_period === '12', 'and the loading period stays', JSON.stringify(config.entries));

    // Desktop width too, for the record.
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.goto(url + '/studio/');
    await page.screenshot({ path: path.join(shots, '09-overview-wide.png'), fullPage: true });
    await Promise.all([page.waitForNavigation(), page.click('header button')]);
    check(page.url().endsWith('/studio/login'), 'signing out ends the session', page.url());
    const after = await page.request.get(url + '/studio/settings', { maxRedirects: 0 });
    check(after.status() === 303, 'the old session opens nothing', after.status());
  } finally {
    await browser.close();
  }

  // The game's next start uses the loading period set on the page.
  const log = play(1, 2);
  check(log.includes('loadingPeriod: 12'), 'the game\'s next start uses loading_period 12',
        (log.match(/.*Configs:.*/g) || []).join('\n'));
}

main().catch((error) => check(false, 'the journey ran to its end', error.stack)).finally(() => {
  if (server) server.kill('SIGTERM');
  console.log(passed + ' passed, ' + failed + ' failed');
  if (failed === 0) fs.rmSync(root, { recursive: true, force: true });
  process.exitCode = failed ? 1 : 0;
});
