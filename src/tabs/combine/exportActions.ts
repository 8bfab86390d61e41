/**
 * Getting a reading's text out of the page: the clipboard (with the page's
 * copy command as a fallback), and a file written by the desktop program or
 * downloaded by the browser.
 */

/** How long a downloaded text's object address lives. */
export const DOWNLOAD_REVOKE_MS = 30_000;

/**
 * The date of a moment in the web view's own locale: two-digit day, short
 * month, full year (in English "14 Dec 2026").
 */
export function readingDate(at: Date): string {
  return new Intl.DateTimeFormat(undefined, { day: '2-digit', month: 'short', year: 'numeric' }).format(at);
}

/** Copies through an invisible text area and the page's copy command; true when the page says it copied. */
function copyByCommand(text: string): boolean {
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.cssText = 'position:fixed;top:0;left:0;width:1px;height:1px;opacity:0;';
  document.body.appendChild(area);
  try {
    area.select();
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    area.remove();
  }
}

/**
 * Puts a text on the clipboard.
 * @returns whether the clipboard or the copy command took it
 */
export async function copyText(text: string): Promise<boolean> {
  try {
    if (!navigator.clipboard) throw new Error('no clipboard');
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return copyByCommand(text);
  }
}

/** The last part of a path, split at "/" or "\". */
export function baseName(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1] || path;
}

function download(name: string, text: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.style.display = 'none';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_REVOKE_MS);
}

/**
 * Saves a reading: inside the desktop program its `save_text` command writes
 * the file into the user's Downloads folder; in a browser it is downloaded.
 * @returns the status to show: "saved to " and the file's name (saying so when
 *   control characters in the name were replaced), "could not
 *   save" (the error goes to the console), or "downloaded"
 */
export async function saveReading(name: string, text: string): Promise<string> {
  if (typeof window !== 'undefined' && window.__KORVAN__ != null) {
    try {
      const { invoke } = await import('../../bridge/core');
      const path = await invoke<string>('save_text', { name, text });
      // The program replaces them, so the name shown is not the one proposed.
      const replaced = [...name].some((c) => c.charCodeAt(0) < 0x20 || (c.charCodeAt(0) >= 0x7f && c.charCodeAt(0) <= 0x9f))
        ? ' (control characters in the name were replaced with "_")'
        : '';
      return `saved to ${baseName(String(path))}${replaced}`;
    } catch (err) {
      console.error('korvan: the reading could not be saved', err);
      return 'could not save';
    }
  }
  download(name, text);
  return 'downloaded';
}
