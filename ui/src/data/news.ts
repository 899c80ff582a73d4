export interface NewsItem {
  id: number;
  title: string;
  /** Shown as written, never parsed. */
  date: string;
  content: string;
  /** "update", "event" or any other text. */
  category: string;
  imageUrl?: string;
}

/** The news shown on the dashboard; compiled in, nothing is fetched. */
export const NEWS: NewsItem[] = [
  {
    id: 1,
    title: "Launching Quellmar Vostrand 2",
    date: "May 30, 2025",
    content:
      "We are excited to announce the launch of Quellmar Vostrand 2! Join us for an epic adventure in the Vireon universe.",
    category: "update",
    imageUrl: "/duskweaver3.png",
  },
];
